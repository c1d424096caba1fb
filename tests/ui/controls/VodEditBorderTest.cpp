// The styled masked edit's borders on its rendered image: the class library's sunken edge,
// the colour frames, the disabled frame, the hot (mouse over or focused) sunken frame and
// the flat underline or soft frame.
#include "platform/gui/Forms.h"
#include "ui/controls/VodEdit.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr TColor kParent = 0xDDEEFF;
constexpr int kWidth = 120;
constexpr int kHeight = 24;

QRgb Rgb(TColor color)
{
    const COLORREF ref = ColorToColorRef(color);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

struct BorderFixture {
    BorderFixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 100);
        Form->SetColor(kParent);
        Edit = new TVodMaskEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, kWidth, kHeight);
        Other = new TVodMaskEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 50, kWidth, kHeight);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        FocusOther();
    }
    ~BorderFixture() { Free(Form); }

    void Focus(TVodMaskEdit* edit)
    {
        edit->SetFocus();
        EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->Focused(); }, 2000));
    }
    void FocusEdit() { Focus(Edit); }
    void FocusOther() { Focus(Other); }
    void Hover()
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QCoreApplication::sendEvent(Edit, &enter);
    }
    void Unhover()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(Edit, &leave);
    }
    // The edit as shown, the text display widget included.
    QRgb At(int x, int y) const { return Edit->grab().toImage().pixel(x, y) | 0xFF000000u; }

    TForm* Form;
    TVodMaskEdit* Edit;
    TVodMaskEdit* Other;
};

// The two outer rings of the edit at the middle of its top and bottom sides.
struct Rings {
    TColor Top0, Top1, Bottom0, Bottom1;
};

void ExpectRings(const BorderFixture& f, const Rings& rings, const char* what)
{
    SCOPED_TRACE(what);
    const int x = kWidth / 2;
    EXPECT_EQ(f.At(x, 0), Rgb(rings.Top0));
    EXPECT_EQ(f.At(x, 1), Rgb(rings.Top1));
    EXPECT_EQ(f.At(x, kHeight - 1), Rgb(rings.Bottom0));
    EXPECT_EQ(f.At(x, kHeight - 2), Rgb(rings.Bottom1));
    // Left side as the top, right side as the bottom.
    EXPECT_EQ(f.At(0, kHeight / 2), Rgb(rings.Top0));
    EXPECT_EQ(f.At(kWidth - 1, kHeight / 2), Rgb(rings.Bottom0));
}

// The class library's sunken edge: shadow over dark shadow at top-left, highlight over
// light at bottom-right.
const Rings kSunkenEdge{clBtnShadow, cl3DDkShadow, clBtnHighlight, cl3DLight};
// The hot frame: the outer sunken edge, then a ring in the button face.
const Rings kHotFrame{clBtnShadow, clBtnFace, clBtnHighlight, clBtnFace};

Rings Framed(TColor color, const Rings& inner = kSunkenEdge)
{
    return {color, inner.Top1, color, inner.Bottom1};
}

} // namespace

TEST(VodMaskEditBorder, NormalEditShowsTheSunkenEdgeAndTextInside)
{
    BorderFixture f;
    ExpectRings(f, kSunkenEdge, "normal");
    EXPECT_EQ(f.Edit->LineEdit()->geometry(), QRect(2, 2, kWidth - 4, kHeight - 4));
    EXPECT_EQ(f.At(kWidth / 2, 2), Rgb(clWindow));
}

TEST(VodMaskEditBorder, ColourFramesFollowTheFocus)
{
    constexpr TColor red = 0x0000FF;
    constexpr TColor green = 0x00FF00;
    const struct {
        const char* name;
        TColor border;
        TColor focusBorder;
        Rings unfocused;
        Rings focused;
    } cases[] = {
        {"border colour", red, clNone, Framed(red), Framed(red)},
        {"focus border colour", clNone, green, kSunkenEdge, Framed(green)},
        {"both", red, green, Framed(red), Framed(green)},
    };
    for (const auto& c : cases) {
        BorderFixture f;
        f.Edit->SetBorderColor(c.border);
        f.Edit->SetFocusBorderColor(c.focusBorder);
        ExpectRings(f, c.unfocused, c.name);
        f.FocusEdit();
        ExpectRings(f, c.focused, c.name);
        f.FocusOther();
        ExpectRings(f, c.unfocused, c.name);
    }
}

TEST(VodMaskEditBorder, DisabledEditGetsTheGreyFrameUnlessTurnedOff)
{
    BorderFixture f;
    f.Edit->SetEnabled(false);
    ExpectRings(f, Framed(0xC0C0C0), "disabled");
    f.Edit->SetDisabledBorder(false);
    ExpectRings(f, kSunkenEdge, "disabled without DisabledBorder");
    // A border colour frames a disabled edit only without the grey frame.
    f.Edit->SetBorderColor(0x0000FF);
    ExpectRings(f, Framed(0x0000FF), "disabled with a border colour");
    f.Edit->SetDisabledBorder(true);
    ExpectRings(f, Framed(0xC0C0C0), "grey frame wins");
    f.Edit->SetEnabled(true);
    ExpectRings(f, Framed(0x0000FF), "enabled again");
}

TEST(VodMaskEditBorder, FocusBorderIsHotWhileHoveredOrFocused)
{
    BorderFixture f;
    f.Edit->SetFocusBorder(true);
    ExpectRings(f, kSunkenEdge, "idle");
    f.Hover();
    EXPECT_TRUE(f.Edit->MouseInControl());
    ExpectRings(f, kHotFrame, "hovered");
    f.Unhover();
    EXPECT_FALSE(f.Edit->MouseInControl());
    ExpectRings(f, kSunkenEdge, "left");
    f.FocusEdit();
    ExpectRings(f, kHotFrame, "focused");
    f.FocusOther();
    ExpectRings(f, kSunkenEdge, "unfocused");
    // Without FocusBorder hovering changes nothing.
    f.Edit->SetFocusBorder(false);
    f.Hover();
    ExpectRings(f, kSunkenEdge, "hovered without FocusBorder");
}

TEST(VodMaskEditBorder, Border3DIsAlwaysTheSunkenFrame)
{
    BorderFixture f;
    f.Edit->SetBorder3D(true);
    f.Edit->Repaint();
    ExpectRings(f, kHotFrame, "Border3D");
}

TEST(VodMaskEditBorder, FlatEditDrawsItsUnderlineOrSoftFrame)
{
    BorderFixture f;
    constexpr TColor line = 0x336699;
    f.Edit->SetFlatLineColor(line);
    f.Edit->SetFlat(true);
    EXPECT_EQ(f.Edit->BorderStyle(), bsNone);
    EXPECT_EQ(f.Edit->Color(), kParent);
    // The text sits in the flat formatting rectangle, clear of the line.
    EXPECT_EQ(f.Edit->LineEdit()->geometry(), QRect(4, 3, kWidth - 8, kHeight - 7));
    // Underline on the last row from 2 pixels left of the text area to the right edge.
    EXPECT_EQ(f.At(0, kHeight - 1), Rgb(kParent));
    EXPECT_EQ(f.At(1, kHeight - 1), Rgb(kParent));
    EXPECT_EQ(f.At(2, kHeight - 1), Rgb(line));
    EXPECT_EQ(f.At(kWidth - 1, kHeight - 1), Rgb(line));
    EXPECT_EQ(f.At(kWidth / 2, 0), Rgb(kParent));
    EXPECT_EQ(f.At(0, kHeight / 2), Rgb(kParent));

    // The soft frame: a rectangle from the corner to one pixel short of the right and bottom.
    f.Edit->SetSoftBorder(true);
    EXPECT_EQ(f.At(0, 0), Rgb(line));
    EXPECT_EQ(f.At(kWidth / 2, 0), Rgb(line));
    EXPECT_EQ(f.At(0, kHeight / 2), Rgb(line));
    EXPECT_EQ(f.At(kWidth - 2, kHeight / 2), Rgb(line));
    EXPECT_EQ(f.At(kWidth / 2, kHeight - 2), Rgb(line));
    EXPECT_EQ(f.At(kWidth - 1, kHeight / 2), Rgb(kParent));
    EXPECT_EQ(f.At(kWidth / 2, kHeight - 1), Rgb(kParent));
}

TEST(VodMaskEditBorder, FocusedFlatEditWithFocusBorderShowsTheHotFrame)
{
    BorderFixture f;
    f.Edit->SetFlat(true);
    f.Edit->SetFocusBorder(true);
    f.FocusEdit();
    ExpectRings(f, kHotFrame, "focused flat");
    f.FocusOther();
    EXPECT_EQ(f.At(kWidth / 2, 0), Rgb(kParent));
    EXPECT_EQ(f.At(kWidth / 2, kHeight - 1), Rgb(0x000000));
}

TEST(VodMaskEditBorder, LeavingFlatRestoresTheBorderAndWindowColour)
{
    BorderFixture f;
    f.Edit->SetFlat(true);
    f.Edit->SetFlat(false);
    EXPECT_EQ(f.Edit->BorderStyle(), bsSingle);
    EXPECT_EQ(f.Edit->Color(), clWindow);
    ExpectRings(f, kSunkenEdge, "not flat");
    EXPECT_EQ(f.Edit->LineEdit()->geometry(), QRect(2, 2, kWidth - 4, kHeight - 4));
}

TEST(VodMaskEditBorder, BorderStyleAndCtl3DOfTheClassLibrary)
{
    BorderFixture f;
    f.Edit->SetCtl3D(false);
    EXPECT_EQ(f.Edit->BorderWidth(), 1);
    EXPECT_EQ(f.At(kWidth / 2, 0), Rgb(clWindowFrame));
    EXPECT_EQ(f.At(kWidth / 2, kHeight - 1), Rgb(clWindowFrame));
    EXPECT_EQ(f.At(kWidth / 2, 1), Rgb(clWindow));
    f.Edit->SetBorderStyle(bsNone);
    EXPECT_EQ(f.Edit->BorderWidth(), 0);
    EXPECT_EQ(f.At(kWidth / 2, 0), Rgb(clWindow));
}

TEST(VodMaskEditBorder, EditLoadedFlatGetsItsBorderBackWhenNoLongerFlat)
{
    TForm form(nullptr);
    form.SetColor(kParent);
    auto* edit = new TVodMaskEdit(&form);
    edit->BeginLoading();
    edit->SetParent(&form);
    edit->SetFlat(true);
    edit->Loaded();
    EXPECT_EQ(edit->BorderStyle(), bsNone);
    EXPECT_EQ(edit->Color(), kParent);
    edit->SetFlat(false);
    EXPECT_EQ(edit->BorderStyle(), bsSingle);
    EXPECT_EQ(edit->Color(), clWindow);
}
