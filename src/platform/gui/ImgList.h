#pragma once
// Image lists: a row of equally sized 32-bit ARGB pictures that buttons, menus, status bars
// and the HTML renderer draw by index.
//
// TCustomImageList keeps each picture as a TBitmap of Width x Height pixels (premultiplied
// ARGB, see platform/gdi/Graphics.h). Pictures come in through Add (a bitmap with an optional
// mask) or AddMasked (a bitmap with a transparent colour); a bitmap wider than Width is cut
// into as many pictures as fit side by side. Draw blends a picture onto a canvas keeping its
// alpha; a disabled draw shows the picture in shades of grey (alpha kept).
//
// Holders of a list: ask for a free notification (FreeNotification) and drop the pointer in
// Notification(opRemove); follow changes with a TChangeLink registered through
// RegisterChanges (any number of holders) or with the list's own OnChange.
//
// Error model: Delete with an index out of range raises EInvalidOperation (Graphics.h)
// "Invalid image list index (<index>)". Add and AddMasked with no bitmap or an empty one add
// nothing and return -1. Draw and GetBitmap with an index out of range do nothing.
// Changing Width or Height empties the list (as the system's image lists do); sizes below 1
// are ignored.
//
// Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/gdi/Graphics.h"

#include <QRgb>
#include <functional>
#include <memory>
#include <vector>

class TCustomImageList;

// A change subscription to an image list. The list calls Change() after every change of its
// pictures or size; Change() runs OnChange with the list as sender. A link unregisters
// itself when freed; a freed list leaves its links with Sender() nullptr.
class TChangeLink {
public:
    TChangeLink() = default;
    ~TChangeLink();
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;

    // The list this link is registered with, or nullptr.
    TCustomImageList* Sender() const { return FSender; }
    virtual void Change();

    TNotifyEvent OnChange;

private:
    friend class TCustomImageList;
    TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
    WL_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner = nullptr);
    ~TCustomImageList() override;

    // The number of pictures.
    virtual int Count() const;
    // The size of every picture (16 x 16 by default). Setting a different size empties the list.
    virtual int Width() const { return FWidth; }
    void SetWidth(int value);
    virtual int Height() const { return FHeight; }
    void SetHeight(int value);

    // Adds the pictures of image (cut into Width-wide slices from the left, at least one;
    // each slice takes its top-left Width x Height pixels, transparent where the image is
    // smaller). With a mask, the pixels whose mask pixel is not black become transparent;
    // without one the image's own alpha is kept. Returns the index of the first new picture.
    int Add(TBitmap* image, TBitmap* mask);
    // Adds as Add does, making every pixel of maskColor transparent (clDefault: the colour of
    // the image's bottom-left pixel; clNone: no colour is transparent).
    int AddMasked(TBitmap* image, TColor maskColor);
    // Removes picture index; the later pictures move down one place.
    void Delete(int index);
    // Removes every picture.
    void Clear();

    // Draws picture index with its top-left corner at (x, y), blended by its alpha; when not
    // enabled, in grey (luminance qGray: (11 R + 16 G + 5 B) / 32 per pixel).
    virtual void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    // Makes bitmap a Width x Height 32-bit bitmap holding picture index (alpha kept).
    virtual void GetBitmap(int index, TBitmap* bitmap);

    // Change subscriptions (see TChangeLink). Registering a link twice keeps one entry.
    void RegisterChanges(TChangeLink* link);
    void UnRegisterChanges(TChangeLink* link);

    // Raised after every change, after the registered links.
    TNotifyEvent OnChange;

protected:
    // Tells the links and OnChange that the pictures or the size changed.
    virtual void Change();

private:
    int AddPictures(TBitmap* image, const std::function<bool(int x, int y, QRgb pixel)>& transparent);

    int FWidth = 16;
    int FHeight = 16;
    std::vector<std::unique_ptr<TBitmap>> FPictures;
    std::vector<TChangeLink*> FLinks;
};

// The image list component of forms.
class TImageList : public TCustomImageList {
    WL_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* owner = nullptr) : TCustomImageList(owner) {}
};

// Points field at list for holder: the previous list loses link, the new one gets link and
// holder's free notification, so holder follows its changes through link and learns of its
// freeing in Notification (where it clears every field that holds it).
void HoldImageList(TComponent* holder, TCustomImageList*& field, TChangeLink& link, TCustomImageList* list);

// Registers TCustomImageList and TImageList (Width, Height) with the property registry.
void RegisterImgListClasses();
