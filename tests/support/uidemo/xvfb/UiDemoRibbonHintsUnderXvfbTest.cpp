// The hints of disabled items with a real pointer (xdotool on Xvfb, once without a window
// manager and once under fluxbox), on the demo program's "ribbonhints" scene: while the pager
// shows the hints of disabled controls, resting on a disabled item of a ribbon group or of the
// quick access toolbar shows that item's hint, lent by its bar (the hint control), once, and
// moving off hides it; with the option off a disabled toolbar button shows none and a disabled
// glow button its own; an enabled item's hint is its own either way (the harness:
// UiDemoXvfbHarness.h). Pictures: ribbonhints-<run>-<case>.png.
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"

namespace {

QJsonObject Hint(const QJsonObject& state)
{
    return state[QLatin1String("hint")].toObject();
}

QRect ItemRect(const QJsonObject& state, const char* name)
{
    return RectOf(state[QLatin1String("items")].toObject()[QLatin1String(name)].toObject()[QLatin1String("rect")]);
}

QRect BarRect(const QJsonObject& state, const char* name)
{
    return RectOf(state[QLatin1String("bars")].toObject()[QLatin1String(name)]);
}

} // namespace

class RibbonHintsUnderXvfb : public TUiDemoUnderXvfb {
protected:
    RibbonHintsUnderXvfb()
        : TUiDemoUnderXvfb(QStringLiteral("ribbonhints"))
    {
    }

    // An empty point of the form below the ribbon, off every control.
    static QPoint Outside(const QJsonObject& state)
    {
        const QRect form = RectOf(state[QLatin1String("form")]);
        return {form.left() + 40, form.bottom() - 10};
    }

    // Where the pointer rests on the item: its middle; the box's top band (its glow button
    // fills the middle).
    static QPoint RestPoint(const QJsonObject& state, const char* item)
    {
        const QRect rect = ItemRect(state, item);
        return qstrcmp(item, "Box") == 0 ? QPoint(rect.center().x(), rect.top() + 8) : rect.center();
    }

    // The pointer comes to rest on the item: from outside the ribbon onto it in one jump, or
    // with a pixel on after it, as a hand brings it to a stop.
    void RestOn(const QJsonObject& state, const char* item, bool jump = false)
    {
        ASSERT_FALSE(ItemRect(state, item).isEmpty()) << item << ": " << Text(state);
        MoveTo(Outside(state), 0);
        Await([](const QJsonObject& s) { return !Hint(s)[QLatin1String("showing")].toBool(); },
            "the pointer outside the ribbon left a hint showing");
        MoveTo(RestPoint(state, item), 0);
        if (!jump)
            MoveTo(RestPoint(state, item) + QPoint(1, 0), 0);
    }

    // Waits until the hint shows text with control as hint control; the state then.
    QJsonObject ExpectHint(const QString& text, const QString& control, const char* what)
    {
        return Await(
            [&](const QJsonObject& s) {
                const QJsonObject hint = Hint(s);
                return hint[QLatin1String("showing")].toBool() && hint[QLatin1String("text")].toString() == text
                    && hint[QLatin1String("control")].toString() == control;
            },
            what);
    }

    // Twice the hint pause passes and no hint shows.
    void ExpectNoHint(const char* what)
    {
        bool shown = false;
        const QJsonObject state
            = StateWhen([](const QJsonObject& s) { return Hint(s)[QLatin1String("showing")].toBool(); }, shown, 1000);
        EXPECT_FALSE(shown) << what << ": " << Text(Hint(state));
    }

    // A hint showing stays, shown once, while the pointer moves on within its item.
    void ExpectHintKeptWithin(QPoint at, const char* what)
    {
        const int shown = Hint(State())[QLatin1String("shown")].toInt();
        MoveTo(at, 0);
        bool changed = false;
        const QJsonObject state = StateWhen(
            [&](const QJsonObject& s) {
                return !Hint(s)[QLatin1String("showing")].toBool() || Hint(s)[QLatin1String("shown")].toInt() != shown;
            },
            changed, 1000);
        EXPECT_FALSE(changed) << what << ": " << Text(Hint(state));
    }

    void SetShowDisabledControlsHint(bool value)
    {
        ASSERT_EQ(Command(QStringLiteral("set Pager ShowDisabledControlsHint ") + (value ? "True" : "False")),
            QStringLiteral("ok"));
        ASSERT_EQ(State()[QLatin1String("showDisabledControlsHint")].toBool(), value);
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, RibbonHintsUnderXvfb, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderFluxbox" : "WithoutWindowManager"; });

// Each disabled item, on a group and on the quick access toolbar, lends its hint to its bar.
TEST_P(RibbonHintsUnderXvfb, RestingOnADisabledItemShowsItsHintWhileThePagerShowsThem)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SetShowDisabledControlsHint(true));
    const QJsonObject state = State();
    struct Case {
        const char* item;
        const char* hint;
        const char* bar;
    };
    const Case cases[] = {
        {"ButtonOff", "Disabled button", "rgItems"},
        {"GlowOff", "Disabled glow", "rgItems"},
        {"Box", "Disabled box", "rgBox"},
        {"qaButtonOff", "Disabled quick button", "QAT"},
        {"qaGlowOff", "Disabled quick glow", "QAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_NO_FATAL_FAILURE(RestOn(state, c.item));
        ExpectHint(QLatin1String(c.hint), QLatin1String(c.bar), "resting on the disabled item");
        Shot(QStringLiteral("hint-") + QLatin1String(c.item));
        ExpectHintKeptWithin(RestPoint(state, c.item) + QPoint(2, 1), "moving on within the item");
        ASSERT_NO_FATAL_FAILURE(RestOn(state, c.item, true));
        ExpectHint(QLatin1String(c.hint), QLatin1String(c.bar), "resting on the disabled item after one jump");
    }
    // From one disabled item straight onto the next: the next one's hint.
    ASSERT_NO_FATAL_FAILURE(RestOn(state, "ButtonOff", true));
    ExpectHint(QStringLiteral("Disabled button"), QStringLiteral("rgItems"), "resting on the disabled button");
    MoveTo(RestPoint(state, "GlowOff"), 0);
    ExpectHint(QStringLiteral("Disabled glow"), QStringLiteral("rgItems"), "jumping on to the disabled glow button");
    // The box's glow button is disabled only through the box: its hint is its own.
    ASSERT_NO_FATAL_FAILURE(RestOn(state, "BoxFind"));
    ExpectHint(QStringLiteral("Find in box"), QStringLiteral("BoxFind"), "resting on the box's glow button");
}

TEST_P(RibbonHintsUnderXvfb, MovingOffADisabledItemHidesItsHint)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SetShowDisabledControlsHint(true));
    const QJsonObject state = State();
    // Onto the group's own face, in its caption band below the items.
    ASSERT_NO_FATAL_FAILURE(RestOn(state, "ButtonOff"));
    ExpectHint(QStringLiteral("Disabled button"), QStringLiteral("rgItems"), "resting on the disabled button");
    const QRect group = BarRect(state, "rgItems");
    MoveTo({ItemRect(state, "ButtonOff").center().x(), group.bottom() - 4}, 0);
    Await([](const QJsonObject& s) { return !Hint(s)[QLatin1String("showing")].toBool(); },
        "the pointer on the group's face left the hint showing");
    ExpectNoHint("resting on the group's face");
    // Off the quick access toolbar altogether.
    ASSERT_NO_FATAL_FAILURE(RestOn(state, "qaButtonOff"));
    ExpectHint(QStringLiteral("Disabled quick button"), QStringLiteral("QAT"), "resting on the disabled button");
    MoveTo(Outside(state), 0);
    Await([](const QJsonObject& s) { return !Hint(s)[QLatin1String("showing")].toBool(); },
        "the pointer outside the ribbon left the hint showing");
}

// With the option off, the items keep their own hints: none for a disabled toolbar button, its
// own for a disabled glow button; an enabled item's hint is its own either way.
TEST_P(RibbonHintsUnderXvfb, WithTheOptionOffADisabledItemShowsOnlyItsOwnHint)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QJsonObject state = State();
    for (const char* item : {"ButtonOff", "qaButtonOff"}) {
        SCOPED_TRACE(item);
        ASSERT_NO_FATAL_FAILURE(RestOn(state, item));
        ExpectNoHint("resting on a disabled toolbar button");
    }
    ASSERT_NO_FATAL_FAILURE(RestOn(state, "GlowOff"));
    ExpectHint(QStringLiteral("Disabled glow"), QStringLiteral("GlowOff"), "resting on the disabled glow button");
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "option on" : "option off");
        ASSERT_NO_FATAL_FAILURE(SetShowDisabledControlsHint(option));
        ASSERT_NO_FATAL_FAILURE(RestOn(state, "GlowOn"));
        ExpectHint(QStringLiteral("Enabled glow"), QStringLiteral("GlowOn"), "resting on the enabled glow button");
        ASSERT_NO_FATAL_FAILURE(RestOn(state, "ButtonOn"));
        ExpectHint(QStringLiteral("Enabled button"), QStringLiteral("ButtonOn"), "resting on the enabled button");
        Shot(QStringLiteral("enabled-button-") + (option ? "on" : "off"));
    }
}
