// Every class that applies a style when it loads keeps the values stored in it: the toolbar,
// status bar and menu stylers, and a toolbar styler that a pager (alone, or the ribbon of a
// ribbon form) loads with. Each case tunes every published value of a styler at random from
// its seed, saves it as JSON with and without its Style member, reads the text into another
// styler while it loads, outside loading and (the full text) through Clone, lets the pager or
// ribbon load when there is one, and expects every stored value back.
#include "RibbonTestSupport.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "ui/base/VodPersistence.h"
#include "ui/base/VodUtils.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenusRegistration.h"
#include "ui/ribbon/VodToolBarForm.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <random>
#include <gtest/gtest.h>

namespace {

// Theme adaptation replaces the colours by design; the cases keep it off.
bool IsLeftAlone(const TPropInfo& property)
{
    return property.Name == QLatin1String("Name") || property.Name == QLatin1String("AutoThemeAdapt");
}

bool IsPlainObject(TObject* object)
{
    if (!object || dynamic_cast<TComponent*>(object))
        return false;
    const TClassInfo* info = FindClassInfo(object);
    return info && info->Container == TContainerShape::None;
}

// Calls visit(instance, property, path) for every readable and writable plain value of the
// object and, depth first, of the plain objects it holds.
template <class Visit>
void ForEachValue(TObject* object, const QString& path, const Visit& visit)
{
    for (const TPropInfo* property : GetPropList(object)) {
        if (property->IsWriteOnly() || property->Kind == TPropertyKind::Method || IsLeftAlone(*property))
            continue;
        const QString name = path.isEmpty() ? property->Name : path + u'.' + property->Name;
        if (property->Kind == TPropertyKind::Class) {
            auto* nested = GetPropValue(object, *property).value<TObject*>();
            if (IsPlainObject(nested))
                ForEachValue(nested, name, visit);
            continue;
        }
        if (!property->IsReadOnly())
            visit(object, *property, name);
    }
}

using TState = std::vector<std::pair<QString, QVariant>>;

TState StateOf(TObject* object)
{
    TState state;
    ForEachValue(object, QString(), [&](TObject* instance, const TPropInfo& property, const QString& path) {
        state.emplace_back(path, GetPropValue(instance, property));
    });
    return state;
}

// Sets every value at random; a value a setter refuses keeps what it had.
void Tune(TObject* object, std::mt19937& random)
{
    auto below = [&](int bound) { return int(random() % unsigned(std::max(bound, 1))); };
    ForEachValue(object, QString(), [&](TObject* instance, const TPropInfo& property, const QString&) {
        if (property.SetFirst)
            return;
        QVariant value;
        if (property.Kind == TPropertyKind::Color || property.TypeName == QLatin1String("TColor"))
            // JSON keeps colours as RGB: clNone and system colours do not come back.
            value = qint64(random() & 0xFFFFFF);
        else if (property.Kind == TPropertyKind::Boolean)
            value = below(2) == 1;
        else if (property.Kind == TPropertyKind::Enumeration)
            value = below(int(property.EnumNames.size()));
        else if (property.Kind == TPropertyKind::Set)
            value = qint64(below(1 << std::min<int>(int(property.EnumNames.size()), 8)));
        else if (property.Kind == TPropertyKind::String)
            value = QStringLiteral("DejaVu Sans %1").arg(below(4));
        else if (property.Kind == TPropertyKind::Float)
            value = 1.0 + below(40);
        else
            value = 1 + below(30);
        try {
            SetPropValue(instance, property, value);
        } catch (const std::exception&) {
        }
    });
}

QByteArray Json(TObject* object)
{
    TMemoryStream stream;
    TVodPersistence::SaveSettingsToStream(object, &stream);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
}

// The text without its top-level Style member, as a partial settings text would be.
QByteArray WithoutStyle(const QByteArray& text)
{
    QJsonObject root = QJsonDocument::fromJson(text).object();
    root.remove(QStringLiteral("Style"));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void LoadJson(TObject* object, const QByteArray& text)
{
    TMemoryStream stream;
    stream.Write(text.constData(), text.size());
    TVodPersistence::LoadSettingsFromStream(object, &stream);
}

enum class TStylerKind { ToolBar, StatusBar, Menu, Pager, Ribbon };
enum class TRead { WhileLoading, OutsideLoading, Clone };

const char* KindName(TStylerKind kind)
{
    switch (kind) {
    case TStylerKind::ToolBar: return "toolbar styler";
    case TStylerKind::StatusBar: return "status bar styler";
    case TStylerKind::Menu: return "menu styler";
    case TStylerKind::Pager: return "pager";
    case TStylerKind::Ribbon: return "ribbon";
    }
    return "";
}

TComponent* MakeStyler(TStylerKind kind, TComponent* owner)
{
    switch (kind) {
    case TStylerKind::StatusBar: return new TVodOfficeStatusBarOfficeStyler(owner);
    case TStylerKind::Menu: return new TVodMenuOfficeStyler(owner);
    default: return new TVodToolBarOfficeStyler(owner);
    }
}

// A style of the styler's kind; the toolbar styler's four pager-dependent styles half the time.
int RandomStyle(TObject* styler, TStylerKind kind, std::mt19937& random)
{
    const bool toolBar = kind != TStylerKind::StatusBar && kind != TStylerKind::Menu;
    if (toolBar && random() % 2 == 0)
        return VodToolBarStylers::bsWindows8 + int(random() % 4);
    return int(random() % unsigned(GetPropInfo(styler, "Style")->EnumNames.size()));
}

// A pager (on a plain form, or the ribbon of a ribbon form) loads with the styler as its
// outside styler: alternately through Loaded and through its first Update; then its style is
// brought up to date.
void LoadWithPager(TStylerKind kind, TCustomVodToolBarStyler* styler, bool byUpdate)
{
    TForm* form = kind == TStylerKind::Ribbon ? new TVodToolBarForm(nullptr) : new TForm(nullptr);
    form->SetBounds(0, 0, 600, 300);
    auto* pager = new TVodToolBarPager(form);
    pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
    pager->SetParent(form);
    pager->SetToolBarStyler(styler);
    pager->AddVodPage(QStringLiteral("Home"));
    if (byUpdate)
        pager->Update();
    else
        pager->Loaded();
    if (kind == TStylerKind::Ribbon)
        form->Loaded();
    pager->Update();
    pager->UpdateStyle();
    Free(form);
}

void ExpectSameState(const TState& expected, const TState& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    int reported = 0;
    for (size_t index = 0; index < expected.size() && reported < 5; ++index) {
        if (expected[index] != actual[index]) {
            ++reported;
            ADD_FAILURE() << expected[index].first.toStdString() << ": stored "
                          << expected[index].second.toString().toStdString() << ", came back "
                          << actual[index].second.toString().toStdString();
        }
    }
}

void RunCase(TStylerKind kind, unsigned seed, bool withStyle, TRead read)
{
    SCOPED_TRACE(::testing::Message() << KindName(kind) << ", seed " << seed << (withStyle ? ", with" : ", without")
                                      << " Style, "
                                      << (read == TRead::WhileLoading     ? "read while loading"
                                             : read == TRead::OutsideLoading ? "read outside loading"
                                                                             : "cloned"));
    std::mt19937 random(seed);
    std::unique_ptr<TComponent> source(MakeStyler(kind, nullptr));
    const int style = RandomStyle(source.get(), kind, random);
    SCOPED_TRACE(::testing::Message() << "style " << style);
    SetPropValue(source.get(), "Style", style);
    Tune(source.get(), random);
    const TState stored = StateOf(source.get());
    const QByteArray text = withStyle ? Json(source.get()) : WithoutStyle(Json(source.get()));

    std::unique_ptr<TComponent> target;
    if (read == TRead::Clone) {
        target.reset(TVodUtils::Clone(source.get()));
        ASSERT_NE(target, nullptr);
    } else {
        target.reset(MakeStyler(kind, nullptr));
        // A text without Style is read into a styler that has the style already; a full text
        // into one of another style.
        const int targetStyle = withStyle ? RandomStyle(target.get(), kind, random) : style;
        SCOPED_TRACE(::testing::Message() << "target style " << targetStyle);
        SetPropValue(target.get(), "Style", targetStyle);
        if (read == TRead::WhileLoading)
            target->BeginLoading();
        LoadJson(target.get(), text);
        if (read == TRead::WhileLoading)
            target->Loaded();
    }
    if (kind == TStylerKind::Pager || kind == TStylerKind::Ribbon)
        LoadWithPager(kind, dynamic_cast<TCustomVodToolBarStyler*>(target.get()), seed % 2 == 1);
    ExpectSameState(stored, StateOf(target.get()));
}

void RunCases(unsigned firstSeed, unsigned seeds)
{
    RegisterVodOfficeStatusBarStylers();
    RegisterVodMenusClasses();
    for (TStylerKind kind :
         {TStylerKind::ToolBar, TStylerKind::StatusBar, TStylerKind::Menu, TStylerKind::Pager, TStylerKind::Ribbon}) {
        for (unsigned seed = firstSeed; seed < firstSeed + seeds; ++seed) {
            for (bool withStyle : {true, false}) {
                for (TRead read : {TRead::WhileLoading, TRead::OutsideLoading, TRead::Clone}) {
                    // A clone copies every value: there is no text without Style to clone.
                    if (read == TRead::Clone && !withStyle)
                        continue;
                    RunCase(kind, seed, withStyle, read);
                }
            }
        }
    }
}

} // namespace

// The plain cases: a text without Style read into a styler of style bsOffice2013White; a
// stored value equal to what the style set while another stored value would give it another;
// a styler tuned in code that a pager loads with.
TEST(StoredStyleValues, StoredValuesWinOverTheStyleAppliedAgain)
{
    using namespace VodToolBarStylers;
    {
        SCOPED_TRACE("a text without Style");
        TVodToolBarOfficeStyler source(nullptr);
        source.SetStyle(bsOffice2013White);
        source.SetBorderColor(0x123456);
        source.DockColor()->SetColorTo(0x778899);
        TVodToolBarOfficeStyler target(nullptr);
        target.SetStyle(bsOffice2013White);
        target.BeginLoading();
        LoadJson(&target, WithoutStyle(Json(&source)));
        target.Loaded();
        EXPECT_EQ(target.BorderColor(), 0x123456);
        EXPECT_EQ(target.DockColor()->ColorTo(), 0x778899);
    }
    for (int style = bsWindows8; style <= bsOffice2013Gray; ++style) {
        SCOPED_TRACE(StyleFileName(TToolBarStyle(style)).toStdString());
        TVodToolBarOfficeStyler source(nullptr);
        source.SetStyle(TToolBarStyle(style));
        TGlowButtonAppearance* compact = source.CompactGlowButtonAppearance();
        const TGDIPGradient kept = compact->GradientMirrorDisabled();
        const TGDIPGradient kept2 = compact->GradientDisabled();
        source.GlowButtonAppearance()->SetGradientMirrorDisabled(TGDIPGradient((int(kept) + 1) % 4));
        source.GlowButtonAppearance()->SetGradientDisabled(TGDIPGradient((int(kept2) + 1) % 4));
        const QByteArray text = Json(&source);
        TVodToolBarOfficeStyler target(nullptr);
        target.BeginLoading();
        LoadJson(&target, text);
        target.Loaded();
        EXPECT_EQ(target.CompactGlowButtonAppearance()->GradientMirrorDisabled(), kept);
        EXPECT_EQ(target.CompactGlowButtonAppearance()->GradientDisabled(), kept2);
        std::unique_ptr<TComponent> clone(TVodUtils::Clone(&source));
        auto* cloned = dynamic_cast<TVodToolBarOfficeStyler*>(clone.get());
        ASSERT_NE(cloned, nullptr);
        EXPECT_EQ(cloned->CompactGlowButtonAppearance()->GradientMirrorDisabled(), kept);
    }
    for (const bool byUpdate : {false, true}) {
        SCOPED_TRACE(byUpdate ? "the pager's first Update" : "the pager's Loaded");
        TVodToolBarOfficeStyler styler(nullptr);
        styler.SetStyle(bsOffice2010Blue);
        styler.SetBorderColor(0x123456);
        LoadWithPager(TStylerKind::Pager, &styler, byUpdate);
        EXPECT_EQ(styler.BorderColor(), 0x123456);
        // A style set afterwards replaces the tuned value.
        styler.SetStyle(bsOffice2010Blue);
        EXPECT_NE(styler.BorderColor(), 0x123456);
    }
}

TEST(StoredStyleValues, EveryTunedValueComesBackThroughEveryLoad)
{
    RunCases(1, 16);
}

TEST(StoredStyleValues, SlowEveryTunedValueComesBackThroughEveryLoad)
{
    RunCases(1000, 200);
}
