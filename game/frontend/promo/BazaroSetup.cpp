// The promotion screen's set-up: the screen values, the entries and their links from the
// resource file's header and the application properties, and the queries the menus use.

#include "game/frontend/promo/Bazaro.h"

#include "game/frontend/promo/LinkRules.h"
#include "game/frontend/promo/BazaroText.h"
#include "game/frontend/promo/PromoFile.h"

#include "classlib/util/Hashtable.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"

#include <algorithm>
#include <utility>

namespace sc = tolv::sc;
using promo::constant;

namespace {

// Flags of the link check: 1 refuses empty, 2 the "disabled" literal, 4 the missing-value
// literal and "0".
constexpr int32_t kLinkChecks = 7;

// Passed as the starting size when staticInit creates the property table; fillPropertyTable later
// puts the nine pairs below into it.
constexpr int32_t kPropertyTableCapacity = 11;
// The property table's pairs of string constants: key, value.
constexpr std::pair<int32_t, int32_t> kPropertyPairs[] = {
    { 53, 78 }, { 56, 79 }, { 57, 80 }, { 55, 81 }, { 60, 82 }, { 61, 83 }, { 46, 84 }, { 85, 86 }, { 87, 88 },
};


// Reads the application property whose key is the given string constant, through getAppProperty,
// so a missing key, the platform's sentinel text and a blank value all come back null.
String* property(int32_t keyConstant)
{
    return Bazaro::getAppProperty(promo::constantString(keyConstant));
}

std::u16string trimmedProperty(int32_t keyConstant)
{
    return promo::trimmed(promo::textOf(property(keyConstant)));
}

// Runs all three checks of isValidLink and then the link rules; a null link fails, because flag 1
// is set and isValidLink refuses null under it.
bool validAndSafe(String* link)
{
    return Bazaro::isValidLink(link, kLinkChecks) && link && promo::isSafeLink(link->toU16String());
}

// Where `name` + separator starts a pair of the template: at its start, or right after a
// terminator or a blank, so "game1=" never matches inside "xgame1=".
size_t findPair(std::u16string_view text, std::u16string_view key, char16_t terminator)
{
    // Example with ';' as terminator: in "xgame1=a;game1=b" the key "game1=" is first found at 1,
    // after 'x', so the search resumes at 2 and stops at 9, which follows ';'.
    size_t at = text.find(key);
    while (at != std::u16string_view::npos) {
        if (at == 0 || text[at - 1] == terminator || text[at - 1] <= 32)
            return at;
        at = text.find(key, at + 1);
    }
    return std::u16string_view::npos;
}

// A negative length is clamped to zero, so callers get an empty array rather than a failed
// creation.
ObjectArray* stringArray(int32_t length)
{
    return ObjectArray::create(String::kClassId, std::max(length, 0));
}

}

// Defaults that hold until init reads the file: the four glyph field indices 0 to 3 are the narrow
// layout, which init moves to 0, 2, 4 and 5 when the data version matches the wide one, and
// optionFlags holds the single flag read from the header.
void Bazaro::staticInit()
{
    versionPrefix = promo::constantString(sc::kPromoVersionPrefix);
    selectionColour = 0xCF0900;
    softKeyMarginLeft = 2;
    softKeyMarginRight = 2;
    letterSpacing = 0;
    optionFlags = BoolArray::create(1);
    stepCounterUp = 8;
    stepCounterDown = -1;
    glyphX = 0;
    glyphY = 1;
    glyphW = 2;
    glyphH = 3;
    contextNames = stringArray(0);
    catalogueLink = promo::constantString(sc::kEmptyText);
    propertyTable = java_util_Hashtable::create(kPropertyTableCapacity);
    lineTable = ShortArray::create(50);
    pressedRow = -1;
    fontIndex = 1;
}

// Stops at the first pending exception; the pairs already put stay in the table.
void Bazaro::fillPropertyTable()
{
    java_util_Hashtable* table = propertyTable;
    if (!tolv::nullCheck(table))
        return;
    for (const auto& [key, value] : kPropertyPairs) {
        table->put(StaticClass::stringConstant(key), StaticClass::stringConstant(value));
        if (tolv::exceptionPending())
            return;
    }
}

// Example for 240 by 320: halfWidth 120, halfHeight 160, topMargin 16, middleY 160 and lowerY 297,
// since 320 * 93 / 100 rounds down; rotate calls this with the two sizes swapped.
void Bazaro::setLayout(int32_t width, int32_t height)
{
    screenWidth = width;
    screenHeight = height;
    halfWidth = width >> 1;
    halfHeight = height >> 1;
    topMargin = height * 5 / 100;
    middleY = height / 2;
    lowerY = height * 93 / 100;
    if (width < 2) {
        softKeyMarginLeft = 2;
        softKeyMarginRight = 2;
    }
}

void Bazaro::initialize(javax_microedition_midlet_MIDlet* m, Object* d, int32_t width, int32_t height)
{
    initialize(m, d, width, height, nullptr);
}

// The layout is stored on every call, but the rest runs once: after a midlet is recorded, later
// calls stop early. A null display returns before the midlet is stored, so a later call can still
// finish set-up.
void Bazaro::initialize(javax_microedition_midlet_MIDlet* m, Object* d, int32_t width, int32_t height, Object* listener)
{
    setLayout(width, height);
    if (midlet)
        return;
    if (!d)
        return;
    if (listener) {
        listenerMode = true;
        // The shared instance is made only once, however many listener calls arrive.
        if (!instance)
            instance = tolv::allocObject<Bazaro>();
        listenerTarget = listener;
    }
    midlet = m;
    display = d;
    init();
}

String* Bazaro::getAppProperty(String* key)
{
    javax_microedition_midlet_MIDlet* owner = midlet;
    if (!key || !tolv::nullCheck(owner))
        return nullptr;
    String* value = owner->getAppProperty(key);
    if (!value)
        return nullptr;
    // A missing key reads as the platform's sentinel text; it and a blank value count as absent.
    std::u16string text = value->toU16String();
    // Only a non-null value goes on to this test; the sentinel compare is exact, while blankness
    // is judged after trimming.
    if (text == javax_microedition_midlet_MIDlet::kPropertyValueEmpty || promo::trimmed(text).empty())
        return nullptr;
    return value;
}

void Bazaro::computeTextIds(int32_t gameNames, int32_t namesA, int32_t namesB)
{
    // Example: 3 game names, 4 in list A and 1 in list B give base 6, lastTextA 23 and lastTextB
    // 24; slots 0 to 12 hold 7 to 19 and slots 13 to 16 hold 23, 24, 25 and 26. Zero game names
    // still give base 4.
    int32_t base = std::max(gameNames - 1, 0) + 4;
    textBase = base;
    lastTextA = namesA >= 2 ? base + 14 + namesA - 1 : base + 14;
    lastTextB = namesB >= 2 ? lastTextA + 1 + namesB - 1 : lastTextA + 1;
    IntArray* ids = IntArray::create(17);
    fixedTextIds = ids;
    if (!ids)
        return;
    for (int32_t k = 1; k <= 13; ++k)
        ids->set(k - 1, base + k);
    ids->set(13, lastTextA);
    ids->set(14, lastTextB);
    ids->set(15, lastTextB + 1);
    ids->set(16, lastTextB + 2);
}

void Bazaro::init()
{
    // Everything init decides starts over: a failed set-up leaves nothing available.
    loaded = false;
    availableCount = 0;
    gameLinkCount = 0;
    entryAvailable = nullptr;
    entryLinks = nullptr;
    catalogueLink = promo::constantString(sc::kEmptyText);
    directLink = nullptr;
    directLinkReady = false;
    wideGlyphs = 0;
    glyphX = 0;
    glyphY = 1;
    glyphW = 2;
    glyphH = 3;
    // The index must be open before getSection can read the header; every later return closes it
    // again through dropIndex.
    if (!openIndex()) {
        tolv::log("Bazaro::init: the promotion file is missing or has no section table; the promotion screen is off");
        return;
    }
    // Everything else hangs on the header: without it nothing is set up.
    ByteArray* header = getSection(0);
    if (!header) {
        tolv::log("Bazaro::init: the promotion file has no header; the promotion screen is off");
        dropIndex();
        return;
    }
    // A header cut off short keeps what lies whole before the cut: the lists after it are
    // empty, the flag clear and the data version missing.
    readPos = 0;
    readFailed = false;
    readU16(header);
    readString(header);
    ObjectArray* lists[5] = {};
    for (ObjectArray*& list : lists) {
        list = readStrings(header);
        if (!list)
            list = stringArray(0);
    }
    contextNames = lists[0];
    ObjectArray* entryNames = lists[1];
    listNamesA = lists[2];
    listNamesB = lists[3];
    listNamesC = lists[4];
    BoolArray* flags = optionFlags;
    for (int32_t f = 0; flags && f < flags->count(); ++f)
        flags->set(f, readU16(header) == 1 ? 1 : 0);
    dataVersion = readString(header);
    if (readFailed)
        tolv::log("Bazaro::init: the promotion file's header is cut off; what follows the cut is left out");
    readFailed = false;
    // Lists cut off by the header are already replaced with empty arrays, so this only stops on an
    // exception or a failed allocation.
    if (tolv::exceptionPending() || !contextNames || !entryNames || !listNamesA || !listNamesB || !listNamesC) {
        dropIndex();
        return;
    }
    String* wideVersion = promo::constantString(sc::kPromoWideGlyphVersion);
    if (dataVersion && wideVersion && dataVersion->equals(wideVersion)) {
        wideGlyphs = 2;
        glyphX = 0;
        glyphY = 2;
        glyphW = 4;
        glyphH = 5;
    }
    dropIndex();

    // Slots n to n + 3 are the featured entry, list A, list B and the catalogue; slot n + 4 exists
    // only when flag 0 is set. Example: n = 3 with the flag gives 8 entries, extraEntry 7,
    // optionalStep 9 and finalStep 10; without it, 7 entries, optionalStep -2 and finalStep 9.
    int32_t n = entryNames->count();
    computeTextIds(n, listNamesA->count(), listNamesB->count());
    gameCount = n;
    bool extra = optionFlag0();
    entryCount = n + 4 + (extra ? 1 : 0);
    stepCounterUp = 8;
    stepCounterDown = -1;
    if (extra) {
        stepCounterUp += 1;
        optionalStep = stepCounterUp;
    } else {
        stepCounterDown -= 1;
        optionalStep = stepCounterDown;
    }
    finalStep = stepCounterUp + 1;

    entryLinks = stringArray(entryCount);
    entryKinds = IntArray::create(entryCount);
    entryAvailable = BoolArray::create(entryCount);
    featuredEntry = n;
    listEntryA = n + 1;
    listEntryB = n + 2;
    catalogueEntry = n + 3;
    extraEntry = n + 4;
    listLinks = ObjectArray::create(3);
    listSources = ObjectArray::create(3);
    listTextIds = ObjectArray::create(3);
    listCounts = IntArray::create(3);
    if (!entryLinks || !entryKinds || !entryAvailable || !listLinks || !listSources || !listTextIds || !listCounts)
        return;

    std::u16string templateText = trimmedProperty(sc::kPromoLinkTemplateKey);
    linkTemplate = promo::stringOf(templateText);
    std::u16string marker = constant(sc::kPromoNumberingMarker);
    // Links are numbered only when the trimmed template contains the numbering marker; an empty
    // marker turns numbering off.
    numberLinks = !marker.empty() && templateText.find(marker) != std::u16string::npos;

    String* gamesKey = promo::constantString(sc::kPromoGamesKey);
    for (int32_t i = 0; i < n; ++i)
        setupEntry(i, static_cast<String*>(entryNames->get(i)), kLinkChecks, gamesKey, linkTemplate);

    // The catalogue link keeps its empty default unless the property passes every check and the
    // link rules.
    String* catalogue = promo::stringOf(trimmedProperty(sc::kPromoCatalogueUrlKey));
    if (validAndSafe(catalogue))
        catalogueLink = catalogue;
    featuredText = property(sc::kPromoFeaturedTextKey);
    bool catalogueValid = validAndSafe(catalogueLink);
    std::u16string catalogueText = promo::textOf(catalogueLink);
    std::u16string numberedCatalogue = catalogueText + constant(numberLinks ? sc::kPromoFeaturedSuffix : sc::kEmptyText);

    // The featured entry is filled from the catalogue key only when flag 0 is clear and the
    // catalogue link is usable; setupEntry leaves it out of the game count.
    if (!extra && catalogueValid)
        setupEntry(n, promo::constantString(sc::kPromoFeaturedName), kLinkChecks, promo::constantString(sc::kPromoCatalogueKey),
                   promo::stringOf(numberedCatalogue));

    setupList(0, listNamesA, n + 1, lastTextA, promo::constantString(sc::kPromoListAKey));
    setupList(1, listNamesB, n + 2, lastTextB, promo::constantString(sc::kPromoListBKey));

    // The catalogue entry's link is stored once its template value passes, but it is marked
    // available only when the catalogue link itself passed; the suffix is added only to an
    // available entry.
    if (!extra) {
        String* v = valueFromTemplate(property(sc::kPromoCatalogueKey), promo::constantString(sc::kPromoCatalogueName), catalogueLink);
        if (isValidLink(v, kLinkChecks)) {
            int32_t s3 = catalogueEntry;
            entryLinks->set(s3, catalogueLink);
            if (catalogueValid)
                entryAvailable->set(s3, 1);
            if (entryAvailable->get(s3) && numberLinks)
                entryLinks->set(s3, promo::stringOf(catalogueText + constant(sc::kPromoCatalogueSuffix)));
        }
    }
    if (extra && catalogueValid) {
        entryLinks->set(extraEntry, catalogueLink);
        entryAvailable->set(extraEntry, 1);
    }
    // Set-up counts as loaded only when at least one entry is available; step returns at once
    // while loaded is false.
    availableCount = countAvailable();
    loaded = availableCount >= 1;
}

// Only a link that passes both the given checks and the link rules marks the entry available. Each
// available non-featured entry is a game link: its kind becomes 4 and, with numbering on, it gets
// the prefix and a two-digit count, so count 3 adds the zero digit then 3 and count 12 adds 12.
void Bazaro::setupEntry(int32_t i, String* name, int32_t flags, String* key, String* base)
{
    String* v = valueFromTemplate(getAppProperty(key), name, base);
    if (isValidLink(v, flags) && v && promo::isSafeLink(v->toU16String())) {
        entryAvailable->set(i, 1);
        entryLinks->set(i, v);
    }
    if (!entryAvailable->get(i) || i == featuredEntry)
        return;
    gameLinkCount += 1;
    entryKinds->set(i, 4);
    if (numberLinks) {
        int32_t count = gameLinkCount;
        std::u16string link = promo::textOf(static_cast<String*>(entryLinks->get(i)));
        link += constant(sc::kPromoLinkCountPrefix);
        link += constant(count < 10 ? sc::kZeroDigit : sc::kEmptyText);
        link += promo::textOf(String::valueOf(count));
        entryLinks->set(i, promo::stringOf(link));
    }
}

// The three per-list arrays are stored even when flag 0 is set, but then no link is filled and the
// list's count stays unset. Valid links are packed at the front, and sources records each one's
// original name index.
void Bazaro::setupList(int32_t list, ObjectArray* names, int32_t entry, int32_t lastTextId, String* key)
{
    int32_t length = names ? names->count() : 0;
    ObjectArray* links = stringArray(length);
    IntArray* sources = IntArray::create(length);
    IntArray* textIds = IntArray::create(length);
    listLinks->set(list, links);
    listSources->set(list, sources);
    listTextIds->set(list, textIds);
    if (!links || !sources || !textIds)
        return;
    for (int32_t j = 0; j < length; ++j)
        textIds->set(j, j - length + lastTextId + 1);
    if (optionFlag0())
        return;
    String* templateText = getAppProperty(key);
    std::u16string catalogueText = promo::textOf(catalogueLink);
    String* useCatalogue = promo::constantString(sc::kPromoUseCatalogueName);
    int32_t count = 0;
    for (int32_t j = 0; j < length; ++j) {
        String* name = static_cast<String*>(names->get(j));
        String* value = nullptr;
        // The last name always reads the catalogue key and builds on the catalogue link; with no
        // catalogue link it is skipped.
        if (j == length - 1) {
            if (catalogueText.empty())
                continue;
            String* base = promo::stringOf(catalogueText + constant(numberLinks ? sc::kPromoFeaturedSuffix : sc::kEmptyText));
            value = valueFromTemplate(getAppProperty(promo::constantString(sc::kPromoCatalogueKey)), name, base);
        } else if (name && useCatalogue && name->equals(useCatalogue)) {
            value = catalogueLink;
        } else {
            value = valueFromTemplate(templateText, name, linkTemplate);
        }
        if (!validAndSafe(value))
            continue;
        links->set(count, value);
        sources->set(count, j);
        ++count;
    }
    // The list's entry becomes available only when at least one row kept a link.
    if (count >= 1) {
        entryAvailable->set(entry, 1);
        listCounts->set(list, count);
    }
}

bool Bazaro::isValidLink(String* s, int32_t flags)
{
    // Null passes only when the empty check (flag 1) is off.
    if (!s)
        return (flags & 1) == 0;
    std::u16string t = promo::trimmed(s->toU16String());
    if ((flags & 1) && t.empty())
        return false;
    // The trimmed, upper-cased text is what the disabled literal and the missing-value literal are
    // compared with.
    std::u16string up = promo::upper(t);
    if ((flags & 2) && up == constant(sc::kPromoDisabledLink))
        return false;
    if ((flags & 4) && (up == constant(sc::kPropertyValueEmpty) || up == constant(sc::kZeroDigit)))
        return false;
    return true;
}

String* Bazaro::valueFromTemplate(String* templateString, String* name, String* base)
{
    String* empty = promo::constantString(sc::kEmptyText);
    // Every failure returns the empty-text constant rather than null, so callers get a non-null
    // string.
    if (!templateString || !name || !base)
        return empty;
    std::u16string templateText = templateString->toU16String();
    std::u16string nameText = name->toU16String();
    std::u16string separator = constant(sc::kTemplateSeparator);
    std::u16string terminator = constant(sc::kTemplateTerminator);
    std::u16string baseText = promo::trimmed(base->toU16String());
    size_t at = findPair(templateText, nameText + separator, terminator.empty() ? u';' : terminator[0]);
    if (at == std::u16string::npos || baseText.empty())
        return empty;
    // The value starts one character after the name; it ends at the next terminator, or at the end
    // of the template when there is none.
    size_t start = at + nameText.size() + 1;
    size_t end = terminator.empty() ? std::u16string::npos : templateText.find(terminator, start);
    if (end == std::u16string::npos)
        end = templateText.size();
    std::u16string value = promo::trimmed(std::u16string_view(templateText).substr(start, end - start));
    std::u16string up = promo::upper(value);
    if (value.empty() || value == constant(sc::kZeroDigit) || up == constant(sc::kPropertyValueEmpty))
        return empty;
    // The disabled literal comes back as it stands, for the later checks to refuse, and the
    // catalogue name returns its raw value with no base substitution.
    if (up == constant(sc::kPromoDisabledLink) || nameText == constant(sc::kPromoCatalogueName))
        return promo::stringOf(value);
    std::u16string placeholder = constant(sc::kTemplatePlaceholder);
    // Only the first placeholder in the base is replaced; a base without one comes back unchanged,
    // apart from trimming.
    size_t p = placeholder.empty() ? std::u16string::npos : baseText.find(placeholder);
    if (p != std::u16string::npos)
        baseText.replace(p, placeholder.size(), value);
    return promo::stringOf(baseText);
}

// Only a file naming the direct context gets a direct link. If the catalogue property holds the
// direct marker, a second copy must begin one character after the first, with at least one
// character after it, and the catalogue link, with its suffix when numbering is on, becomes the
// link; otherwise the direct-URL property is used. openDirect and offerDirectLink hand directLink
// over as the pending link.
bool Bazaro::hasEntry()
{
    ObjectArray* names = contextNames;
    String* direct = promo::constantString(sc::kPromoDirectContext);
    bool named = false;
    for (int32_t i = 0; names && direct && i < names->count(); ++i) {
        if (Object* name = names->get(i); name && direct->equals(name))
            named = true;
    }
    if (!named)
        return false;
    std::u16string marker = constant(sc::kPromoDirectMarker);
    String* catalogueProperty = property(sc::kPromoCatalogueKey);
    std::u16string p = promo::textOf(catalogueProperty);
    size_t first = marker.empty() ? std::u16string::npos : p.find(marker);
    if (catalogueProperty && first != std::u16string::npos) {
        size_t start = first + marker.size() + 1;
        if (start + marker.size() >= p.size() || p.compare(start, marker.size(), marker) != 0)
            return false;
        std::u16string link = promo::textOf(catalogueLink);
        if (numberLinks) {
            link += constant(sc::kPromoFeaturedSuffix);
            std::u16string placeholder = constant(sc::kTemplatePlaceholder);
            if (size_t at = placeholder.empty() ? std::u16string::npos : link.find(placeholder); at != std::u16string::npos)
                link.replace(at, placeholder.size(), marker);
        }
        if (link.empty() || !promo::isSafeLink(link))
            return false;
        directLink = promo::stringOf(link);
        directLinkReady = true;
        return true;
    }
    String* link = property(sc::kPromoDirectUrlKey);
    if (!validAndSafe(link))
        return false;
    directLink = link;
    directLinkReady = true;
    return true;
}

int32_t Bazaro::countAvailable()
{
    BoolArray* available = entryAvailable;
    int32_t count = 0;
    for (int32_t i = 0; available && i < available->count(); ++i) {
        if (available->get(i))
            ++count;
    }
    return count;
}

// Returns -1 when no entry is available or init has not made the array; start stores this as the
// current entry.
int32_t Bazaro::firstAvailable()
{
    BoolArray* available = entryAvailable;
    for (int32_t i = 0; available && i < available->count(); ++i) {
        if (available->get(i))
            return i;
    }
    return -1;
}

// Counts again rather than trusting availableCount, so 0 means loaded with at least one available
// entry and -1 covers everything else.
int32_t Bazaro::status()
{
    return loaded && countAvailable() >= 1 ? 0 : -1;
}

bool Bazaro::isAvailable()
{
    return status() == 0;
}

bool Bazaro::optionFlag0()
{
    BoolArray* flags = optionFlags;
    return flags && flags->count() > 0 && flags->get(0) != 0;
}

String* Bazaro::contextName()
{
    ObjectArray* names = contextNames;
    int32_t index = contextIndex;
    // The screen runs only on a context the file names (open); any other index names nothing.
    return names && index >= 0 && index < names->count() ? static_cast<String*>(names->get(index)) : nullptr;
}

// Kind 4 is set only by setupEntry for game links; every other entry and any index out of range
// reads 0.
int32_t Bazaro::entryKind(int32_t entry)
{
    IntArray* kinds = entryKinds;
    return kinds && entry >= 0 && entry < kinds->count() ? kinds->get(entry) : 0;
}
