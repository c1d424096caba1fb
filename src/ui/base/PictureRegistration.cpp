// The picture classes in the property registry and the picture class's graphic registry.
#include "ui/base/PictureRegistration.h"

#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodHintInfo.h"
#include "ui/base/VodTypes.h"
#include "ui/base/VodUtils.h"

namespace {

// The bytes a picture saves, for persistence.
template <class T>
QByteArray SavedBytes(const TObject* object)
{
    TMemoryStream stream;
    // SaveToStream is not a const method, hence the const_cast. The dynamic_cast gives null for an
    // object of another class, so this may be registered only for classes derived from T.
    const_cast<T*>(dynamic_cast<const T*>(object))->SaveToStream(stream);
    return stream.Bytes();
}

// The reverse of SavedBytes, with the same precondition: the object must be a T.
template <class T>
void LoadBytes(TObject* object, const QByteArray& data)
{
    TMemoryStream stream;
    stream.WriteBuffer(data);
    // Writing left the position at the end of the data; without the rewind the load would start
    // past the last byte.
    stream.SetPosition(0);
    dynamic_cast<T*>(object)->LoadFromStream(stream);
}

} // namespace

// Two sets of access functions serve the classes below: one reaches objects through TGraphic, the
// other through TPicture. A class must get the set that matches its base, because the casts inside
// yield null for the other one.
void RegisterUiBasePictureClasses()
{
    TContainerAccess graphicAccess;
    graphicAccess.IsEmpty = [](const TObject* object) { return dynamic_cast<const TGraphic*>(object)->Empty(); };
    graphicAccess.SaveData = SavedBytes<TGraphic>;
    graphicAccess.LoadData = LoadBytes<TGraphic>;

    TContainerAccess pictureAccess;
    // A TPicture is tested with IsPictureEmpty rather than with the Empty method used for graphics
    // above.
    pictureAccess.IsEmpty = [](const TObject* object) {
        return IsPictureEmpty(dynamic_cast<const TPicture*>(object));
    };
    pictureAccess.SaveData = SavedBytes<TPicture>;
    pictureAccess.LoadData = LoadBytes<TPicture>;

    RegisterClass<TVodSVGBitmap, TGraphic>()
        .Persistent()
        .Container(TContainerShape::Picture)
        .Access(graphicAccess);

    // Despite the similar name, TVodBitmap derives from TPicture and not from TGraphic as
    // TVodSVGBitmap does, so it takes pictureAccess.
    RegisterClass<TVodBitmap, TPicture>()
        .Persistent()
        .Container(TContainerShape::Picture)
        .Access(pictureAccess);

    // This is the string list declared in VodHintInfo, not the platform's TStringList. The Notes
    // property of TVodHintInfo below holds one.
    RegisterClass<VodHintInfo::TStringList, TPersistent>().Persistent().Container(TContainerShape::StringList);

    // In these chains a Default belongs to the property named just before it, so 1.0 is the
    // default of Scale alone. Moving a property in between would hand it the wrong default.
    RegisterClass<TVodScaledBitmap, TCollectionItem>()
        .CollectionItem<TVodScaledBitmaps>()
        .Object("Bitmap", "TVodBitmap", &TVodScaledBitmap::Bitmap,
                [](TVodScaledBitmap* item, TVodBitmap* value) { item->SetBitmap(value); })
        .Property("BitmapName", &TVodScaledBitmap::BitmapName,
                  [](TVodScaledBitmap* item, const QString& value) { item->SetBitmapName(value); })
        .Property("Scale", &TVodScaledBitmap::Scale, &TVodScaledBitmap::SetScale)
        .Default(1.0);
    // The collection names its item class as text, so the string has to follow any renaming of the
    // item class.
    RegisterClass<TVodScaledBitmaps, TCollection>().Container(TContainerShape::Collection, "TVodScaledBitmap");

    RegisterClass<TGDIPPicture, TVodSVGBitmap>()
        .Persistent()
        .Container(TContainerShape::Picture)
        .Access(graphicAccess)
        .Event("OnClear", "TNotifyEvent", &TGDIPPicture::OnClear);

    // Unlike TGDIPPicture, this class is registered without a container shape or byte access: only
    // its properties and events are described here.
    RegisterClass<THTMLPicture, TVodSVGBitmap>()
        .Persistent()
        .Property("Stretch", &THTMLPicture::Stretch, &THTMLPicture::SetStretch)
        .Default(false)
        .Property("Frame", &THTMLPicture::Frame, &THTMLPicture::SetFrame)
        .Default(1)
        .Event("OnFrameChange", "TNotifyEvent", &THTMLPicture::OnFrameChange)
        .Event("OnDownLoadError", "TDownLoadErrorEvent", &THTMLPicture::OnDownLoadError)
        .Event("OnDownLoadComplete", "TNotifyEvent", &THTMLPicture::OnDownLoadComplete)
        .Event("OnDownLoadCancel", "TDownLoadCancelEvent", &THTMLPicture::OnDownLoadCancel)
        .Event("OnDownLoadProgress", "TDownLoadProgressEvent", &THTMLPicture::OnDownLoadProgress);

    // Tag states its kind and type name explicitly, and its default is written as qint64 so that
    // it has the same width as the Int64 property.
    RegisterClass<TPictureItem, TCollectionItem>()
        .CollectionItem<TPictureCollection>()
        .Object("Picture", "TGraphic", &TPictureItem::Picture,
                [](TPictureItem* item, TGraphic* value) { item->SetPicture(value); })
        .Property("Name", &TPictureItem::Name, &TPictureItem::SetName)
        .Property("Tag", TPropertyKind::Int64, "NativeInt", &TPictureItem::Tag, &TPictureItem::SetTag)
        .Default(qint64(0));
    RegisterClass<TPictureCollection, TCollection>().Container(TContainerShape::Collection, "TPictureItem");

    // The container itself is a component; its pictures hang below it through Items, whose
    // collection and item classes are registered just above.
    RegisterClass<TPictureContainer, TComponent>()
        .Component()
        .Object("Items", "TPictureCollection", &TPictureContainer::Items,
                [](TPictureContainer* container, TPictureCollection* value) { container->SetItems(value); })
        .Property("Version", &TPictureContainer::Version, &TPictureContainer::SetVersion)
        .Event("OnChange", "TNotifyEvent", &TPictureContainer::OnChange);

    // Notes and Picture are nested objects, handed over through SetNotes and SetPicture, while
    // Title and ShowHelp are plain values.
    RegisterClass<TVodHintInfo, TPersistent>()
        .Persistent()
        .Property("Title", &TVodHintInfo::Title, &TVodHintInfo::SetTitle)
        .Object("Notes", "TStringList", &TVodHintInfo::Notes,
                [](TVodHintInfo* info, VodHintInfo::TStringList* value) { info->SetNotes(value); })
        .Object("Picture", "TGDIPPicture", &TVodHintInfo::Picture,
                [](TVodHintInfo* info, TGDIPPicture* value) { info->SetPicture(value); })
        .Property("ShowHelp", &TVodHintInfo::ShowHelp, &TVodHintInfo::SetShowHelp)
        .Default(false);

    // The GDI+ picture stands in for the PNG, JPEG, GIF, TIFF and icon graphic classes, so a
    // picture loads those files from a stream (BMP data stays with the bitmap class).
    TPicture::RegisterGraphicClass("TGDIPPicture", [] { return new TGDIPPicture; }, [](const QByteArray& head) {
        // With fewer than four bytes there is too little to tell a type by, so the data is refused
        // before GetImageType sees it.
        if (head.size() < 4)
            return false;
        TMemoryStream stream;
        stream.WriteBuffer(head);
        // GetImageType gets the stream at its start, not at the end where writing left it.
        stream.SetPosition(0);
        const QString type = TVodUtils::GetImageType(&stream);
        // Data whose type comes back as ".unknown" is claimed as well; any result not listed here
        // is refused.
        return type == QLatin1String(".png") || type == QLatin1String(".jpg") || type == QLatin1String(".gif") ||
               type == QLatin1String(".tiff") || type == QLatin1String(".unknown");
    });
    // Registered with a factory only: there is no test of the leading bytes, so this class makes
    // no claim on data by its content.
    TPicture::RegisterGraphicClass("THTMLPicture", [] { return new THTMLPicture; });
}
