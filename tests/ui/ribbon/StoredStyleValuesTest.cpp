// Every class that applies a style when it loads keeps the values stored in it: the toolbar,
// status bar and menu stylers, and a toolbar styler that a pager (alone, or the ribbon of a
// ribbon form) loads with. Each case tunes a random part of a styler's published values from
// its seed and leaves the rest as its style set them (values equal to the style's are the
// stored values a style applied again would take), saves it as JSON with and without its Style
// member, and reads the text through every reader call: into another styler while it loads,
// outside loading and with the reader itself; into a new styler the reader makes (Read of a
// class, an array, a list item, a dictionary item); and (the full text) through Clone. A
// toolbar styler also saves its style file, with and without a style on line 1, and loads it
// while it loads or outside loading. Then the class loads (the styler, the pager, the ribbon)
// and every stored value must be back (of a style file: every value the file holds); and again
// after a toolbar styler applied its style again (ApplyCurrentStyle, UpdateAppColors), with
// the pager still there.
//
// The default run replays a fixed set of seeds and one new seed each run; the slow run takes
// a new first seed each run. WIRELOOK_STORED_VALUES_SEED=<seed> replays a printed one.
#include "RibbonTestSupport.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "ui/base/VodPersistence.h"
#include "ui/base/VodUtils.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenusRegistration.h"
#include "ui/ribbon/VodToolBarForm.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"
#include "ui/toolbar/VodToolBarPersistence.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <gtest/gtest.h>

namespace {

// A list and a dictionary of components, as containers that hold stylers.
class TStylerList : public TPersistent {
    WL_CLASS(TStylerList, TPersistent)
public:
    std::vector<std::unique_ptr<TComponent>> Items;
};

class TStylerMap : public TPersistent {
    WL_CLASS(TStylerMap, TPersistent)
public:
    std::map<QString, std::unique_ptr<TComponent>> Items;
};

// An object that holds one of each.
class TStylerShelf : public TPersistent {
    WL_CLASS(TStylerShelf, TPersistent)
public:
    TStylerList List;
    TStylerMap Map;
};

void RegisterStylerContainers()
{
    TContainerAccess list;
    list.Count = [](const TObject* o) { return int(static_cast<const TStylerList*>(o)->Items.size()); };
    list.Item = [](const TObject* o, int i) -> TObject* {
        return static_cast<const TStylerList*>(o)->Items[size_t(i)].get();
    };
    list.Clear = [](TObject* o) { static_cast<TStylerList*>(o)->Items.clear(); };
    list.AddItem = [](TObject* o, TObject* item) {
        static_cast<TStylerList*>(o)->Items.emplace_back(dynamic_cast<TComponent*>(item));
    };
    RegisterClass<TStylerList, TPersistent>()
        .Persistent()
        .Container(TContainerShape::GenericList, TComponent::StaticClassName())
        .Access(list);

    TContainerAccess map;
    map.Count = [](const TObject* o) { return int(static_cast<const TStylerMap*>(o)->Items.size()); };
    map.Item = [](const TObject* o, int i) -> TObject* {
        return std::next(static_cast<const TStylerMap*>(o)->Items.begin(), i)->second.get();
    };
    map.Text = [](const TObject* o, int i) { return std::next(static_cast<const TStylerMap*>(o)->Items.begin(), i)->first; };
    map.Clear = [](TObject* o) { static_cast<TStylerMap*>(o)->Items.clear(); };
    map.AddPair = [](TObject* o, const QString& key, TObject* item) {
        static_cast<TStylerMap*>(o)->Items[key].reset(dynamic_cast<TComponent*>(item));
    };
    RegisterClass<TStylerMap, TPersistent>()
        .Persistent()
        .Container(TContainerShape::Dictionary, TComponent::StaticClassName())
        .Access(map);

    RegisterClass<TStylerShelf, TPersistent>()
        .Persistent()
        .Object("List", "TStylerList", [](const TStylerShelf* o) { return const_cast<TStylerList*>(&o->List); }, nullptr)
        .Object("Map", "TStylerMap", [](const TStylerShelf* o) { return const_cast<TStylerMap*>(&o->Map); }, nullptr);
}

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

bool IsColour(const TPropInfo& property)
{
    return property.Kind == TPropertyKind::Color || TVodPersistence::IsColor(property.TypeName);
}

// The object's values; with asText as a JSON text stores them: a colour as its RGB value (a
// system colour resolved, clNone white), -1 as it is.
TState StateOf(TObject* object, bool asText = false)
{
    TState state;
    ForEachValue(object, QString(), [&](TObject* instance, const TPropInfo& property, const QString& path) {
        QVariant value = GetPropValue(instance, property);
        if (asText && IsColour(property) && value.toLongLong() != -1) {
            QVariant rgb = QVariant::fromValue(qint64(ColorToRGB(TColor(value.toLongLong())) & 0xFFFFFF));
            rgb.convert(value.metaType());
            value = rgb;
        }
        state.emplace_back(path, value);
    });
    return state;
}

// Sets each value at random with the chance percent / 100 and leaves the others as they are;
// a value a setter refuses keeps what it had.
void Tune(TObject* object, int percent, std::mt19937& random)
{
    auto below = [&](int bound) { return int(random() % unsigned(std::max(bound, 1))); };
    ForEachValue(object, QString(), [&](TObject* instance, const TPropInfo& property, const QString&) {
        // A font's height follows its size, which a text holds too and is read after it: the
        // size is what is tuned.
        if (property.SetFirst || below(100) >= percent ||
            (instance->InheritsFrom(QStringLiteral("TFont")) && property.Name == QLatin1String("Height")))
            return;
        QVariant value;
        if (IsColour(property))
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

// A reader on the text, from its start.
struct TTextReader {
    explicit TTextReader(const QByteArray& text)
    {
        Stream.Write(text.constData(), text.size());
        Stream.SetPosition(0);
        Reader = std::make_unique<TVodReader>(&Stream);
    }
    TMemoryStream Stream;
    std::unique_ptr<TVodReader> Reader;
};

enum class TStylerKind { ToolBar, StatusBar, Menu, Pager, Ribbon };
// Every reader call: into an existing styler (LoadSettingsFromStream while it loads and
// outside loading, the reader's Read of the object), into a styler the reader makes (Read of
// a class, ReadArray, an item of a list and of a dictionary), and Clone; and the style file
// of a toolbar styler, loaded while it loads and outside loading.
enum class TRead {
    WhileLoading,
    OutsideLoading,
    ReadObject,
    ReadClass,
    ReadArray,
    ListItem,
    DictionaryItem,
    Clone,
    StyleFileWhileLoading,
    StyleFileOutsideLoading
};
constexpr TRead AllReads[] = {TRead::WhileLoading, TRead::OutsideLoading, TRead::ReadObject,
    TRead::ReadClass, TRead::ReadArray, TRead::ListItem, TRead::DictionaryItem, TRead::Clone,
    TRead::StyleFileWhileLoading, TRead::StyleFileOutsideLoading};

const char* ReadName(TRead read)
{
    switch (read) {
    case TRead::WhileLoading: return "LoadSettingsFromStream while loading";
    case TRead::OutsideLoading: return "LoadSettingsFromStream outside loading";
    case TRead::ReadObject: return "Read of the object";
    case TRead::ReadClass: return "Read of the class";
    case TRead::ReadArray: return "ReadArray";
    case TRead::ListItem: return "a list item";
    case TRead::DictionaryItem: return "a dictionary item";
    case TRead::Clone: return "Clone";
    case TRead::StyleFileWhileLoading: return "LoadFromFile while loading";
    case TRead::StyleFileOutsideLoading: return "LoadFromFile outside loading";
    }
    return "";
}

bool IsStyleFile(TRead read)
{
    return read == TRead::StyleFileWhileLoading || read == TRead::StyleFileOutsideLoading;
}

// The reads that fill a styler that exists already, and so can take a text without Style.
bool FillsAStyler(TRead read)
{
    return read == TRead::WhileLoading || read == TRead::OutsideLoading || read == TRead::ReadObject ||
        IsStyleFile(read);
}

// The toolbar styler of the kinds that have one.
bool IsToolBarStyler(TStylerKind kind)
{
    return kind == TStylerKind::ToolBar || kind == TStylerKind::Pager || kind == TStylerKind::Ribbon;
}

// The values a style file holds, line by line: its key, and the line as the styler writes it.
TState FileState(TObject* styler)
{
    TState state;
    for (const QString& line : VodToolBarStylers::WriteStyleProperties(dynamic_cast<TCustomVodToolBarStyler*>(styler))) {
        const QString item = line.startsWith(u'"') ? line.mid(1) : line;
        state.emplace_back(item.left(item.indexOf(u'=')), line);
    }
    return state;
}

// Saves the styler's style file; without Style, line 1 names no style.
QString SaveStyleFile(TVodToolBarOfficeStyler* styler, const QTemporaryDir& folder, bool withStyle)
{
    const QString fileName = folder.filePath(QStringLiteral("stored.style"));
    styler->SaveToFile(fileName);
    if (!withStyle) {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        file.resize(0);
        file.seek(0);
        file.write(bytes.mid(bytes.indexOf("\r\n")));
    }
    return fileName;
}

// A new styler that the reader makes from the styler's text, by the read given.
std::unique_ptr<TComponent> ReadNewStyler(TRead read, const QByteArray& text)
{
    switch (read) {
    case TRead::ReadClass: {
        TTextReader reader(text);
        return std::unique_ptr<TComponent>(dynamic_cast<TComponent*>(reader.Reader->Read(TComponent::StaticClassName())));
    }
    case TRead::ReadArray: {
        TTextReader reader("{\"Stylers\":[" + text + "]}");
        const TVodObjectArray objects = reader.Reader->ReadArray(QStringLiteral("Stylers"));
        EXPECT_EQ(objects.size(), 1u);
        return std::unique_ptr<TComponent>(objects.empty() ? nullptr : dynamic_cast<TComponent*>(objects[0]));
    }
    case TRead::ListItem: {
        TStylerShelf shelf;
        LoadJson(&shelf, "{\"$type\":\"TStylerShelf\",\"List\":[" + text + "]}");
        EXPECT_EQ(shelf.List.Items.size(), 1u);
        return shelf.List.Items.empty() ? nullptr : std::move(shelf.List.Items.front());
    }
    case TRead::DictionaryItem: {
        TStylerShelf shelf;
        LoadJson(&shelf, "{\"$type\":\"TStylerShelf\",\"Map\":[{\"one\":" + text + "}]}");
        EXPECT_EQ(shelf.Map.Items.size(), 1u);
        return shelf.Map.Items.empty() ? nullptr : std::move(shelf.Map.Items.begin()->second);
    }
    default:
        return nullptr;
    }
}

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
// brought up to date. Whilst the pager is there, loaded() runs. With a state file, the pager
// keeps its state there (read as it loads).
void LoadWithPager(TStylerKind kind, TCustomVodToolBarStyler* styler, bool byUpdate,
    const std::function<void()>& loaded = {}, const QString& stateFile = {})
{
    // A styler of a scenic style turns the process-wide looks on through its pager.
    const TGlobalLookGuard looks;
    TForm* form = kind == TStylerKind::Ribbon ? new TVodToolBarForm(nullptr) : new TForm(nullptr);
    form->SetBounds(0, 0, 600, 300);
    auto* pager = new TVodToolBarPager(form);
    pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
    if (!stateFile.isEmpty()) {
        TPersistence* persistence = pager->Persistence();
        persistence->SetLocation(plIniFile);
        persistence->SetKey(stateFile);
        persistence->SetSection(QStringLiteral("Ribbon"));
        persistence->SetEnabled(true);
    }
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
    if (loaded)
        loaded();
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
                                      << " Style, " << ReadName(read));
    // A pager's or ribbon's random values can turn the process-wide looks on.
    const TGlobalLookGuard looks;
    std::mt19937 random(seed);
    std::unique_ptr<TComponent> source(MakeStyler(kind, nullptr));
    const int style = RandomStyle(source.get(), kind, random);
    const int percent = int(random() % 101);
    SCOPED_TRACE(::testing::Message() << "style " << style << ", " << percent << "% of the values tuned");
    SetPropValue(source.get(), "Style", style);
    Tune(source.get(), percent, random);
    // A clone copies the values themselves; a text the colours as RGB values; a style file
    // holds the values of its lines.
    auto stateOf = [&](TObject* styler) {
        return IsStyleFile(read) ? FileState(styler) : StateOf(styler, styler == source.get() && read != TRead::Clone);
    };
    const TState stored = stateOf(source.get());
    const QByteArray text = withStyle ? Json(source.get()) : WithoutStyle(Json(source.get()));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    std::unique_ptr<TComponent> target;
    if (read == TRead::Clone) {
        target.reset(TVodUtils::Clone(source.get()));
    } else if (FillsAStyler(read)) {
        target.reset(MakeStyler(kind, nullptr));
        // A text without Style is read into a styler that has the style already; a full text
        // into one of another style.
        const int targetStyle = withStyle ? RandomStyle(target.get(), kind, random) : style;
        SCOPED_TRACE(::testing::Message() << "target style " << targetStyle);
        SetPropValue(target.get(), "Style", targetStyle);
        const bool loading = read == TRead::WhileLoading || read == TRead::StyleFileWhileLoading;
        if (loading)
            target->BeginLoading();
        if (IsStyleFile(read)) {
            auto* styler = dynamic_cast<TVodToolBarOfficeStyler*>(target.get());
            styler->LoadFromFile(SaveStyleFile(dynamic_cast<TVodToolBarOfficeStyler*>(source.get()), folder, withStyle));
        } else if (read == TRead::ReadObject) {
            TTextReader(text).Reader->Read(target.get());
        } else {
            LoadJson(target.get(), text);
        }
        if (loading)
            target->Loaded();
    } else {
        // A styler made by the reader loads afterwards, as a form's components do.
        target = ReadNewStyler(read, text);
        if (target)
            target->Loaded();
    }
    ASSERT_NE(target, nullptr);
    auto* toolBarStyler = dynamic_cast<TVodToolBarOfficeStyler*>(target.get());
    // The class has loaded; a toolbar styler then applies its style again twice.
    auto expectStored = [&] {
        {
            SCOPED_TRACE("loaded");
            ExpectSameState(stored, stateOf(target.get()));
        }
        if (!IsToolBarStyler(kind))
            return;
        toolBarStyler->ApplyCurrentStyle();
        {
            SCOPED_TRACE("ApplyCurrentStyle");
            ExpectSameState(stored, stateOf(target.get()));
        }
        toolBarStyler->UpdateAppColors();
        SCOPED_TRACE("UpdateAppColors");
        ExpectSameState(stored, stateOf(target.get()));
    };
    if (kind == TStylerKind::Pager || kind == TStylerKind::Ribbon)
        LoadWithPager(kind, toolBarStyler, seed % 2 == 1, expectStored);
    else
        expectStored();
}

void RunCases(unsigned firstSeed, unsigned seeds)
{
    RegisterVodOfficeStatusBarStylers();
    RegisterVodMenusClasses();
    RegisterStylerContainers();
    for (TStylerKind kind :
         {TStylerKind::ToolBar, TStylerKind::StatusBar, TStylerKind::Menu, TStylerKind::Pager, TStylerKind::Ribbon}) {
        for (unsigned seed = firstSeed; seed < firstSeed + seeds; ++seed) {
            for (bool withStyle : {true, false}) {
                for (TRead read : AllReads) {
                    // A styler the reader makes, or a clone, takes every value: there is no text
                    // without Style for them. Only a toolbar styler has a style file.
                    if ((!withStyle && !FillsAStyler(read)) || (IsStyleFile(read) && !IsToolBarStyler(kind)))
                        continue;
                    RunCase(kind, seed, withStyle, read);
                }
            }
        }
    }
}

// A seed new each run, or the one WIRELOOK_STORED_VALUES_SEED replays. Printed, so a
// failing run can be replayed.
unsigned NewSeed()
{
    const QByteArray replayed = qgetenv("WIRELOOK_STORED_VALUES_SEED");
    const unsigned seed = !replayed.isEmpty()
        ? replayed.toUInt()
        : unsigned(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
    std::printf("Stored values, new seed %u (WIRELOOK_STORED_VALUES_SEED=%u replays it)\n", seed, seed);
    return seed;
}

// The ways a toolbar styler's style is applied again once its values were stored.
enum class TAgain {
    Loaded,
    PagerLoaded,
    PagerUpdate,
    RibbonPager,
    PagerWithState,
    ApplyCurrentStyle,
    UpdateAppColors
};
constexpr TAgain AllAgains[] = {TAgain::Loaded, TAgain::PagerLoaded, TAgain::PagerUpdate, TAgain::RibbonPager,
    TAgain::PagerWithState, TAgain::ApplyCurrentStyle, TAgain::UpdateAppColors};

const char* AgainName(TAgain again)
{
    switch (again) {
    case TAgain::Loaded: return "the styler's Loaded";
    case TAgain::PagerLoaded: return "a pager's Loaded";
    case TAgain::PagerUpdate: return "a pager's first Update";
    case TAgain::RibbonPager: return "the ribbon form's pager";
    case TAgain::PagerWithState: return "a pager that loads its stored state";
    case TAgain::ApplyCurrentStyle: return "ApplyCurrentStyle";
    case TAgain::UpdateAppColors: return "UpdateAppColors";
    }
    return "";
}

// Loads the style file (none: the styler keeps what it has), then applies the style again the
// way given; a pager's stored state says collapsed with the quick access toolbar below.
void LoadAndApplyAgain(TVodToolBarOfficeStyler* styler, const QString& fileName, TAgain again)
{
    QTemporaryDir folder;
    const QString stateFile = folder.filePath(QStringLiteral("state.ini"));
    if (again == TAgain::PagerWithState) {
        TIniFile state(stateFile);
        state.WriteInteger(QStringLiteral("Ribbon"), QStringLiteral("Minimized"), 1);
        state.WriteInteger(QStringLiteral("Ribbon"), QStringLiteral("ShowQATBelow"), 1);
    }
    if (again == TAgain::Loaded)
        styler->BeginLoading();
    if (!fileName.isEmpty())
        styler->LoadFromFile(fileName);
    switch (again) {
    case TAgain::Loaded: styler->Loaded(); break;
    case TAgain::PagerLoaded: LoadWithPager(TStylerKind::Pager, styler, false); break;
    case TAgain::PagerUpdate: LoadWithPager(TStylerKind::Pager, styler, true); break;
    case TAgain::RibbonPager: LoadWithPager(TStylerKind::Ribbon, styler, false); break;
    case TAgain::PagerWithState:
        LoadWithPager(TStylerKind::Pager, styler, false, {}, stateFile);
        // The pager read its state (and kept it when it went).
        EXPECT_EQ(TIniFile(stateFile).ReadInteger(QStringLiteral("Ribbon"), QStringLiteral("Minimized"), 0), 1);
        break;
    case TAgain::ApplyCurrentStyle: styler->ApplyCurrentStyle(); break;
    case TAgain::UpdateAppColors: styler->UpdateAppColors(); break;
    }
}

// The paths of the values a style file holds; a font's height with its size.
std::set<QString> FileKeys(TObject* styler)
{
    std::set<QString> keys;
    for (const auto& [key, line] : FileState(styler)) {
        keys.insert(key);
        if (key.endsWith(QLatin1String("Font.Size")))
            keys.insert(key.chopped(4) + QStringLiteral("Height"));
    }
    return keys;
}

// The values of state whose paths keys does not hold.
TState Outside(const TState& state, const std::set<QString>& keys)
{
    TState part;
    for (const auto& entry : state)
        if (!keys.count(entry.first))
            part.push_back(entry);
    return part;
}

// Gives to the other styler the styler's style, then each of its values as code sets them.
void CopyInCode(TVodToolBarOfficeStyler* styler, TVodToolBarOfficeStyler* other)
{
    other->SetStyle(styler->Style());
    const TState values = StateOf(styler);
    size_t index = 0;
    ForEachValue(other, QString(), [&](TObject* instance, const TPropInfo& property, const QString&) {
        const QVariant& value = values.at(index++).second;
        if (!property.SetFirst)
            SetPropValue(instance, property, value);
    });
}

} // namespace

// Every style saved to its file as the style left it (every value equal to what the style's
// first application gave: the values a style applied again would take) and loaded into a
// styler of another style keeps every value of its file through each way the style is applied
// again; the values the file does not hold are those of a styler that took the style itself
// and had it applied again the same way. Once the style is set in full, the file is forgotten.
TEST(StoredStyleValues, EveryStyleKeepsItsFileValuesThroughEveryReapplication)
{
    using namespace VodToolBarStylers;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int style = bsOffice2003Blue; style <= bsOffice2019Black; ++style) {
        SCOPED_TRACE(StyleFileName(TToolBarStyle(style)).toStdString());
        TVodToolBarOfficeStyler source(nullptr);
        source.SetStyle(TToolBarStyle(style));
        const QString fileName = SaveStyleFile(&source, folder, true);
        const TState file = FileState(&source);
        const std::set<QString> keys = FileKeys(&source);
        for (TAgain again : AllAgains) {
            SCOPED_TRACE(AgainName(again));
            // The reference takes the styles the target takes (bsCustom keeps what the style
            // before gave).
            const TToolBarStyle before = style == bsOffice2013White ? bsOffice2007Luna : bsOffice2013White;
            TVodToolBarOfficeStyler reference(nullptr);
            reference.SetStyle(before);
            reference.SetStyle(TToolBarStyle(style));
            LoadAndApplyAgain(&reference, QString(), again);
            TVodToolBarOfficeStyler target(nullptr);
            target.SetStyle(before);
            LoadAndApplyAgain(&target, fileName, again);
            ExpectSameState(file, FileState(&target));
            ExpectSameState(Outside(StateOf(&reference), keys), Outside(StateOf(&target), keys));
            // The style set in full forgets what the file set: applied again, it gives what it
            // gives a styler that took the same values in code and the style in full.
            SCOPED_TRACE("the style set in full after the load");
            TVodToolBarOfficeStyler twin(nullptr);
            CopyInCode(&target, &twin);
            ASSERT_EQ(StateOf(&target), StateOf(&twin));
            for (TVodToolBarOfficeStyler* styler : {&target, &twin}) {
                styler->SetStyle(TToolBarStyle(style));
                LoadAndApplyAgain(styler, QString(), again);
            }
            ExpectSameState(StateOf(&twin), StateOf(&target));
        }
    }
}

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

TEST(StoredStyleValues, EveryStoredValueComesBackThroughEveryReaderCallAndLoad)
{
    RunCases(1, 16);
    RunCases(NewSeed(), 1);
}

TEST(StoredStyleValues, SlowEveryStoredValueComesBackThroughEveryReaderCallAndLoad)
{
    RunCases(NewSeed(), 200);
}
