/*
 * Wires up a form for testing data-aware buttons: generated rows fill a memory data set, a data
 * source points at it, and each type in AllTypes gets a button attached to that source. The
 * Navigator constructor does all of this, Show makes the form visible, and the destructor frees
 * the form. A button type's enum value indexes both the name table and the button array, so the
 * two depend on the same numbering.
 */
#pragma once
// A form with a memory data set, a data source and one navigator glow button per type, for
// the tests of the data-aware glow button.
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "support/MemoryDataSet.h"
#include "ui/controls/DBVodGlowButton.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace navtest {

inline const TDBGlowButtonType AllTypes[] = {dbCustom, dbFirst, dbPrior,  dbNext, dbLast,   dbInsert,
                                             dbAppend, dbDelete, dbEdit, dbPost, dbCancel, dbRefresh};

inline const char* TypeName(TDBGlowButtonType type)
{
    static const char* const names[] = {"dbCustom", "dbFirst",  "dbPrior", "dbNext", "dbLast",   "dbInsert",
                                        "dbAppend", "dbDelete", "dbEdit",  "dbPost", "dbCancel", "dbRefresh"};
    // The names must stay in the order of the enum values, since the value is used directly as the
    // index with no range check.
    return names[type];
}

inline QStringList Rows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("row %1").arg(i);
    return rows;
}

// The scripted message-box service the test main installs, emptied.
inline std::shared_ptr<ScriptedMessageBoxService> Boxes()
{
    // The cast gives null when another kind of service is current, so a caller has to test the
    // result.
    auto boxes = std::dynamic_pointer_cast<ScriptedMessageBoxService>(CurrentMessageBoxService());
    if (boxes)
        boxes->Clear();
    return boxes;
}

struct Navigator {
    explicit Navigator(int rows = 3)
    {
        Form = new TForm(nullptr);
        // Buttons start at 10 and step by 36: the twelfth spans 406 to 440, inside the width of
        // 452.
        Form->SetBounds(0, 0, 12 * 36 + 20, 60);
        Data = new TMemoryDataSet(Form, Rows(rows));
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        int left = 10;
        for (TDBGlowButtonType type : AllTypes) {
            auto* button = new TDBVodGlowButton(Form);
            button->SetName(QStringLiteral("Button_") + QLatin1String(TypeName(type)));
            button->SetParent(Form);
            button->SetBounds(left, 10, 34, 34);
            button->SetDBButtonType(type);
            button->SetDataSource(Source);
            Buttons[type] = button;
            left += 36;
        }
    }
    ~Navigator() { Free(Form); }
    void Show()
    {
        Form->Show();
        // A failed ASSERT returns from Show only; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    TDBVodGlowButton* operator[](TDBGlowButtonType type) const { return Buttons[type]; }
    void Click(TDBGlowButtonType type) const { QTest::mouseClick(Buttons[type], Qt::LeftButton, {}, QPoint(17, 17)); }

    TForm* Form;
    TMemoryDataSet* Data;
    TDataSource* Source;
    TDBVodGlowButton* Buttons[12] = {};
};

} // namespace navtest
