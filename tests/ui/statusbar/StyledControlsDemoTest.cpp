// Renders a demo form of the first styled controls to a PNG, kept as an artifact for a
// person to look at: two progress bars, the byte edits with their "BIN" labels (one
// focused, one flat), an auto-sizing HTML label in a scroll box and the main window's
// status bar.
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "ui/base/VodHintInfo.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodProgressBar.h"
#include "ui/statusbar/HTMLabel.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "support/Artifacts.h"

namespace {


// Builds one form from small helpers, then checks the parts of its layout that settle only after
// the form is shown. The helpers create each control with the form as owner and hand back a plain
// pointer, so nothing here deletes a control. The styler is the exception: the test owns it and
// must detach it from the bar. The order is fixed: build, show, wait for focus, grab once to let
// the label grow, check, then grab again for the picture.
TVodProgressBar* ProgressBar(TForm* form, int top, int min, int max, int position)
{
    auto* bar = new TVodProgressBar(form);
    bar->SetParent(form);
    bar->SetBounds(90, top, 220, 18);
    bar->SetMax(max);
    bar->SetMin(min);
    // The position goes in last, when the range is already set: 60 is assigned to a bar that runs
    // from 10 to 110.
    bar->SetPosition(position);
    return bar;
}

TVodMaskEdit* ByteEdit(TForm* form, const QString& name, int top)
{
    auto* edit = new TVodMaskEdit(form);
    edit->SetName(name);
    edit->SetParent(form);
    edit->SetBounds(90, top, 120, 26);
    // Two groups of four required digits with a space between. The 1 in the second field keeps
    // that space in the text, so the texts set here include it, and the length limit is 4 + 1 + 4
    // = 9.
    edit->SetEditMask(QStringLiteral("0000 0000;1;_"));
    edit->SetMaxLength(9);
    edit->Font()->SetName(QStringLiteral("Courier New"));
    edit->Font()->SetHeight(-16);
    edit->SetSelectFirstChar(true);
    edit->SetText(QStringLiteral("0000 0000"));
    edit->SetLabelPosition(lpLeftCenter);
    edit->SetLabelCaption(QStringLiteral("BIN"));
    return edit;
}

TVodOfficeStatusPanel* AddPanel(TVodOfficeStatusBar* bar, int width, const QString& text)
{
    TVodOfficeStatusPanel* panel = bar->Panels()->Add();
    panel->SetStyle(psHTML);
    panel->SetWidth(width);
    panel->SetAlignment(taCenter);
    panel->SetAppearanceStyle(psLight);
    panel->SetText(text);
    return panel;
}

// At a label width of 360 this text must come out taller than the 120-pixel scroll box, or the
// height and scroll bar checks fail.
const char* const kLongHtml[] = {
    "<b>Wirelook</b> talks to the board over a serial link or the WiFi module.",
    "<br>Registers are read and written as <font color=\"#0000ff\">eight bits</font>;",
    "the value box takes <i>binary digits only</i>.",
    "<br><br><u>Steps</u>:<br>1. choose the port<br>2. press <b>Connect</b>",
    "<br>3. scan the bus<br>4. pick a chip from the list<br>5. read or write its registers",
    "<br><br>See <a href=\"https://example.org/wirelook\">the project page</a> for updates.",
    "<br><font color=\"#008000\">This text is long enough to make its box scroll.</font>",
};

} // namespace

TEST(StyledControlsDemo, RendersTheFirstStyledControlsToPng)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 330);
    form->SetColor(clBtnFace);

    ProgressBar(form.get(), 10, 0, 100, 50);
    // 60 in the range 10 to 110 is (60 - 10) / 100, half way, so this bar should look as full as
    // the one above it at 50 of 100.
    TVodProgressBar* offset = ProgressBar(form.get(), 36, 10, 110, 60);
    EXPECT_EQ(offset->Position(), 60);

    TVodMaskEdit* focused = ByteEdit(form.get(), QStringLiteral("ValueEdit"), 66);
    focused->SetFocusBorderColor(0xD77800); // a blue frame while focused
    TVodMaskEdit* flat = ByteEdit(form.get(), QStringLiteral("ResultEdit"), 102);
    flat->SetFlat(true);
    flat->SetText(QStringLiteral("1010 0101"));

    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(10, 140, 400, 120);
    auto* label = new THTMLabel(form.get());
    label->SetParent(box);
    // The height of 20 is only a start; auto-sizing replaces it once the text is laid out.
    label->SetBounds(0, 0, 360, 20);
    label->SetAutoSizing(true);
    for (const char* line : kLongHtml)
        label->HTMLText()->Add(QString::fromUtf8(line));

    // Declared after the form, so it is destroyed before the form and its bar.
    auto styler = std::make_unique<TVodOfficeStatusBarOfficeStyler>(nullptr);
    styler->SetStyle(psOffice2007Luna);
    auto* bar = new TVodOfficeStatusBar(form.get());
    bar->SetName(QStringLiteral("StatusBar1"));
    bar->SetParent(form.get());
    bar->SetAlign(alBottom);
    bar->SetHeight(25);
    bar->SetStyler(styler.get());
    TVodOfficeStatusPanel* link =
        AddPanel(bar, 70, QStringLiteral("<FONT face=\"consolas\" size=\"12\" color=\"#00aa44\"><b>ttyUSB0</b></FONT>"));
    // As in the main window: the link panel grows to show the whole port name.
    link->SetMinWidth(70);
    link->SetAutoSize(true);
    AddPanel(bar, 180, QStringLiteral("detected [ 2 ]"));
    AddPanel(bar, 50, QStringLiteral("<FONT color=\"#2244ff\"><B>Click && get update: ver.1.0.0.48</B></font>"));

    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    focused->SetFocus();
    // Focus arrives through the window system, so the test waits up to two seconds for it; the
    // picture should show the focused frame.
    ASSERT_TRUE(QTest::qWaitFor([focused] { return focused->Focused(); }, 2000));

    // The label grows to its text when painted; the box then scrolls.
    form->grab();
    QCoreApplication::processEvents();
    EXPECT_GT(label->Height(), box->Height());
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->VertScrollBar()->IsScrollBarVisible(); }, 2000));

    // Both labels sit left of their edits, clear of them.
    for (TVodMaskEdit* edit : {focused, flat}) {
        // Stops the test before the lines below use a missing label.
        ASSERT_NE(edit->EditLabel(), nullptr);
        EXPECT_EQ(edit->EditLabel()->Caption(), "BIN");
        EXPECT_LE(edit->EditLabel()->Left() + edit->EditLabel()->Width(), edit->Left());
    }

    // A second grab, since the first one only triggered the layout; this one shows the label at
    // its full height and the scroll bar.
    const QImage image = form->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString folder = ArtifactsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/styled-controls-demo.png");
    EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();

    // The styler goes away before the bar does, so the bar must not keep a pointer to it.
    bar->SetStyler(nullptr);
}
