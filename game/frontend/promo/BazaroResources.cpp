// The promotion screen's resource file: the index, the sections, the value readers, the loading
// steps that run one per frame while the screen shows its progress bar, the palette recolouring
// of the font picture, and the release of everything when the screen closes.

#include "game/frontend/promo/Bazaro.h"

#include "game/frontend/promo/BazaroText.h"
#include "game/frontend/promo/PromoFile.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/File.h"
#include "classlib/io/InputStream.h"
#include "platform/lcdui/Image.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"

#include <algorithm>
#include <vector>

namespace sc = tolv::sc;
using Image = javax_microedition_lcdui_Image;

namespace {

constexpr int32_t kFontBlue = 0x00B4EF;
constexpr int32_t kFontRed = 0xFF0000;

std::vector<uint8_t> bytesOf(ByteArray* array)
{
    std::vector<uint8_t> out;
    if (!array)
        return out;
    out.resize(static_cast<size_t>(array->count()));
    const int8_t* data = array->elements();
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(data[i]);
    return out;
}

// The file's name comes from the constant pool, which is data: only a plain archive entry name
// is opened (one leading '/', no other '/', no "..", not a ".bar" name, which would be opened as
// a file of the data folder).
bool isPlainEntryName(const std::u16string& name)
{
    std::u16string_view rest(name);
    if (!rest.empty() && rest.front() == u'/')
        rest.remove_prefix(1);
    if (rest.empty() || rest.find(u'/') != std::u16string_view::npos || rest.find(u'\\') != std::u16string_view::npos
        || rest.find(u"..") != std::u16string_view::npos)
        return false;
    std::u16string lower(rest);
    for (char16_t& c : lower)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    return !(lower.size() >= 4 && lower.compare(lower.size() - 4, 4, u".bar") == 0);
}

java_io_InputStream* openFile()
{
    String* name = promo::constantString(sc::kPromotionFile);
    if (!name)
        return nullptr;
    if (!isPlainEntryName(name->toU16String())) {
        tolv::log("Bazaro: the promotion file's name is not a plain archive entry name; not opened");
        return nullptr;
    }
    java_io_InputStream* stream = ClassResources::getResourceAsStream(name);
    tolv::clearPendingException();
    return stream;
}

Image* imageAt(ObjectArray* images, int32_t i)
{
    return images ? static_cast<Image*>(images->get(i)) : nullptr;
}

void setImage(ObjectArray* images, int32_t i, Image* image)
{
    if (images && i >= 0 && i < images->count())
        images->set(i, image);
}

}

bool Bazaro::openIndex()
{
    sectionCount = 0;
    sectionOffsets = nullptr;
    java_io_InputStream* stream = openFile();
    if (!stream)
        return false;
    ByteArray* file = javax_microedition_io_File::readAll(stream);
    bool failed = tolv::exceptionPending() != nullptr;
    tolv::clearPendingException();
    stream->close();
    tolv::clearPendingException();
    if (failed || !file)
        return false;
    std::vector<uint8_t> bytes = bytesOf(file);
    // The count and the offsets are all the index holds; a file too short for them has none.
    if (bytes.size() < 2)
        return false;
    int32_t count = bytes[0] | (bytes[1] << 8);
    if (bytes.size() < 2 + 4 * static_cast<size_t>(count)) {
        tolv::log("Bazaro::openIndex: the promotion file ends inside its section table");
        return false;
    }
    IntArray* offsets = IntArray::create(count);
    if (!offsets)
        return false;
    // Offsets of 2^31 and above come out negative: getSection finds them past the end.
    for (int32_t i = 0; i < count; ++i) {
        size_t at = 2 + 4 * static_cast<size_t>(i);
        offsets->set(i, static_cast<int32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24)));
    }
    sectionOffsets = offsets;
    sectionCount = count;
    fileLength = static_cast<int32_t>(bytes.size());
    return true;
}

void Bazaro::dropIndex()
{
    sectionCount = 0;
    sectionOffsets = nullptr;
    java_lang_System::gc();
}

ByteArray* Bazaro::getSection(int32_t i)
{
    IntArray* offsets = sectionOffsets;
    int32_t count = sectionCount;
    if (!offsets || i < 0 || i >= count - 1)
        return nullptr;
    int32_t start = offsets->get(i);
    int32_t length = offsets->get(i + 1) - start;
    if (length <= 0)
        return nullptr;
    // A section that runs past the end of the file is not read (nor its length allocated).
    int64_t tableEnd = 2 + 4 * static_cast<int64_t>(count);
    if (start < 0 || tableEnd + start + length > fileLength)
        return nullptr;
    java_io_InputStream* stream = openFile();
    if (!stream)
        return nullptr;
    ByteArray* section = nullptr;
    int64_t skip = 2 + 4 * static_cast<int64_t>(count) + start;
    int64_t skipped = 0;
    while (skipped < skip && !tolv::exceptionPending()) {
        int64_t n = stream->skip(skip - skipped);
        if (n <= 0)
            break;
        skipped += n;
    }
    if (skipped == skip && !tolv::exceptionPending())
        section = ByteArray::create(length);
    int32_t got = 0;
    while (section && got < length && !tolv::exceptionPending()) {
        int32_t n = stream->read(section, got, length - got);
        if (n <= 0)
            break; // the end of the stream: the file is shorter than its index said
        got += n;
    }
    bool failed = tolv::exceptionPending() != nullptr || got != length;
    tolv::clearPendingException();
    stream->close();
    tolv::clearPendingException();
    return failed ? nullptr : section;
}

int32_t Bazaro::readU16(ByteArray* data)
{
    int32_t pos = readPos;
    // After a read ran past its data the position is lost: nothing more is read.
    if (readFailed || !data || pos < 0 || pos > data->count() - 2) {
        readFailed = true;
        return 0;
    }
    int32_t v = (data->get(pos) & 0xFF) | ((data->get(pos + 1) & 0xFF) << 8);
    readPos = pos + 2;
    return v;
}

ByteArray* Bazaro::readBlock(ByteArray* data)
{
    int32_t length = readU16(data);
    int32_t pos = readPos;
    if (readFailed || length > data->count() - pos) {
        readFailed = true;
        return nullptr;
    }
    ByteArray* block = ByteArray::create(length);
    if (!block)
        return nullptr;
    for (int32_t k = 0; k < length; ++k)
        block->set(k, data->get(pos + k));
    readPos = pos + length;
    return block;
}

Image* Bazaro::readImage(ByteArray* data)
{
    int32_t length = readU16(data);
    int32_t pos = readPos;
    if (readFailed || length > data->count() - pos) {
        readFailed = true;
        return nullptr;
    }
    readPos = pos + length;
    if (length == 0)
        return nullptr;
    Image* image = Image::createImage(data, pos, length);
    if (tolv::exceptionPending()) {
        tolv::clearPendingException();
        return nullptr;
    }
    return image;
}

String* Bazaro::readString(ByteArray* data)
{
    int32_t length = readU16(data);
    int32_t pos = readPos;
    if (readFailed || length > data->count() - pos) {
        readFailed = true;
        return nullptr;
    }
    std::u16string text;
    for (int32_t k = 0; k < length; ++k)
        text.push_back(static_cast<char16_t>(data->get(pos + k) & 0xFF));
    readPos = pos + length;
    return promo::stringOf(text);
}

ObjectArray* Bazaro::readStrings(ByteArray* data)
{
    int32_t count = readU16(data);
    if (readFailed)
        return nullptr;
    ObjectArray* list = ObjectArray::create(String::kClassId, count);
    int32_t whole = 0;
    while (list && whole < count) {
        String* s = readString(data);
        if (readFailed)
            break;
        list->set(whole++, s);
    }
    if (!list || whole == count)
        return list;
    // A list cut off by the end of its data keeps the strings that lie whole before the cut.
    ObjectArray* kept = ObjectArray::create(String::kClassId, whole);
    for (int32_t i = 0; kept && i < whole; ++i)
        kept->set(i, list->get(i));
    return kept;
}

Image* Bazaro::uiImage(int32_t i)
{
    return imageAt(uiImages, i);
}

Image* Bazaro::entryImage(int32_t entry)
{
    return imageAt(entryImages, entry);
}

int32_t Bazaro::imageWidth(Image* image)
{
    return image ? image->getWidth() : 0;
}

int32_t Bazaro::imageHeight(Image* image)
{
    return image ? image->getHeight() : 0;
}

namespace {

// Section 1: the texts of the current context. The blocks after it are not read. Without a
// readable block there are no texts; a text whose end lies before its start or past the block's
// text bytes is missing, and the others are read.
void loadTexts()
{
    Bazaro::texts = ObjectArray::create(String::kClassId, 0);
    Bazaro::textEnds = ShortArray::create(0);
    ByteArray* section = Bazaro::getSection(1);
    if (!section)
        return;
    for (int32_t c = 0; c < Bazaro::contextIndex && !Bazaro::readFailed; ++c)
        Bazaro::readBlock(section);
    ByteArray* block = Bazaro::readBlock(section);
    if (Bazaro::readFailed || !block)
        return;
    Bazaro::readPos = 0;
    int32_t m = Bazaro::readU16(block);
    int32_t blobStart = Bazaro::readPos;
    if (Bazaro::readFailed || m > block->count() - blobStart)
        return;
    Bazaro::readPos = blobStart + m;
    Bazaro::readU16(block);
    int32_t count = Bazaro::readU16(block);
    // Without a text there is no slot for the last text's end.
    if (Bazaro::readFailed || count < 1)
        return;
    ShortArray* ends = ShortArray::create(count);
    // One slot per text byte (an empty text stays null), and at least one per text.
    ObjectArray* texts = ObjectArray::create(String::kClassId, std::max(m, count));
    if (!ends || !texts)
        return;
    // Ends cut off by the end of the block are missing (-1), and so are their texts.
    std::vector<int32_t> endAt(static_cast<size_t>(count), -1);
    for (int32_t i = 0; i + 1 < count; ++i) {
        int32_t end = Bazaro::readU16(block);
        if (Bazaro::readFailed)
            break;
        endAt[static_cast<size_t>(i)] = end;
        ends->set(i, static_cast<int16_t>(end));
    }
    endAt[static_cast<size_t>(count) - 1] = m;
    ends->set(count - 1, static_cast<int16_t>(m));
    String* encoding = promo::constantString(sc::kTextEncoding);
    for (int32_t i = 0; i < count; ++i) {
        int32_t start = i == 0 ? 0 : endAt[static_cast<size_t>(i) - 1];
        int32_t end = endAt[static_cast<size_t>(i)];
        if (start < 0 || end <= start || end > m)
            continue;
        String* text = String::create(block, blobStart + start, end - start, encoding);
        if (tolv::exceptionPending()) {
            tolv::clearPendingException();
            continue;
        }
        texts->set(i, text);
    }
    Bazaro::texts = texts;
    Bazaro::textEnds = ends;
}

// Section 2: the font picture in three colours and the glyph table. A font picture that cannot
// be decoded, or recoloured for want of a palette chunk, is missing (its texts are not drawn).
// The glyph entries stop where the section ends; an entry for a code above the highest is
// skipped.
void loadFont()
{
    ObjectArray* fonts = ObjectArray::create(Image::kClassId, 3);
    Bazaro::fontImages = fonts;
    ByteArray* section = Bazaro::getSection(2);
    int32_t length = Bazaro::readU16(section);
    int32_t pngAt = Bazaro::readPos;
    if (!Bazaro::readFailed && length > section->count() - pngAt)
        Bazaro::readFailed = true;
    if (!Bazaro::readFailed && fonts) {
        Image* plain = Image::createImage(section, pngAt, length);
        if (tolv::exceptionPending())
            tolv::clearPendingException();
        else
            fonts->set(0, plain);
        ByteArray* copy = ByteArray::create(section->count());
        for (int32_t k = 0; copy && k < section->count(); ++k)
            copy->set(k, section->get(k));
        fonts->set(1, Bazaro::recolourPng(copy, pngAt, length, 1, kFontBlue));
        fonts->set(2, Bazaro::recolourPng(copy, pngAt, length, 1, kFontRed));
    }

    Bazaro::readPos = pngAt + length;
    int32_t tableBytes = Bazaro::readU16(section);
    int32_t highest = Bazaro::readU16(section);
    int32_t record = Bazaro::wideGlyphs == 2 ? 6 : 4;
    ByteArray* glyphs = Bazaro::readFailed ? nullptr : ByteArray::create(record * (highest + 1));
    for (int32_t e = 0; glyphs && e < tableBytes / (record + 2); ++e) {
        int32_t code = Bazaro::readU16(section);
        int32_t at = Bazaro::readPos;
        if (Bazaro::readFailed || record > section->count() - at)
            break;
        Bazaro::readPos = at + record;
        if (code > highest)
            continue;
        for (int32_t k = 0; k < record; ++k)
            glyphs->set(record * code + k, section->get(at + k));
    }
    Bazaro::glyphTable = glyphs;
    Bazaro::glyphCount = glyphs ? highest + 1 : 0;
    Bazaro::glyphHeight = Bazaro::glyphField(32, Bazaro::glyphH);
    Bazaro::letterSpacing = Bazaro::glyphHeight == 13 ? 0 : -1;
    Bazaro::formatFeatured();
}

// Images of list `list` (section 6 or 7): all names but the last; the last has image 11.
void loadListImages(int32_t list, ObjectArray* names, int32_t entry)
{
    int32_t length = names ? names->count() : 0;
    ObjectArray* images = Bazaro::listImages ? static_cast<ObjectArray*>(Bazaro::listImages->get(list)) : nullptr;
    ByteArray* section = Bazaro::getSection(6 + list);
    for (int32_t j = 0; section && j + 1 < length && !Bazaro::readFailed; ++j)
        setImage(images, j, Bazaro::readImage(section));
    if (length > 0)
        setImage(images, length - 1, Bazaro::uiImage(11));
    setImage(Bazaro::entryImages, entry, Bazaro::uiImage(10));
}

}

void Bazaro::loadStep(int32_t step)
{
    readPos = 0;
    readFailed = false;
    if (step == -1) {
        uiImages = ObjectArray::create(Image::kClassId, kUiImageCount);
        entryImages = ObjectArray::create(Image::kClassId, entryCount);
        ObjectArray* lists = ObjectArray::create(3);
        listImages = lists;
        ObjectArray* names[3] = { listNamesA, listNamesB, listNamesC };
        for (int32_t l = 0; lists && l < 3; ++l)
            lists->set(l, ObjectArray::create(Image::kClassId, names[l] ? names[l]->count() : 0));
        return;
    }
    if (step == 0) {
        if (!openIndex())
            loadFailed = true;
        return;
    }
    if (step == 1) {
        loadTexts();
        if (listenerMode)
            makeCommands();
        return;
    }
    if (step == 2) {
        loadFont();
        return;
    }
    if (step == 3) {
        ByteArray* section = getSection(3);
        for (int32_t i = 0; section && i < kUiImageCount && !readFailed; ++i)
            setImage(uiImages, i, readImage(section));
        return;
    }
    if (step == 4) {
        ByteArray* section = getSection(4);
        for (int32_t i = 0; section && i < gameCount && !readFailed; ++i)
            setImage(entryImages, i, readImage(section));
        return;
    }
    if (step == 5) {
        ByteArray* section = getSection(5);
        if (!section)
            return;
        setImage(entryImages, featuredEntry, readImage(section));
        for (int32_t c = 0; c < contextIndex && !readFailed; ++c)
            readImage(section);
        if (!readFailed)
            contextImage = readImage(section);
        return;
    }
    if (step == 6 || step == 7) {
        loadListImages(step - 6, step == 6 ? listNamesA : listNamesB, step == 6 ? listEntryA : listEntryB);
        return;
    }
    if (step == 8) {
        ByteArray* section = getSection(8);
        if (!section)
            return;
        setImage(entryImages, catalogueEntry, readImage(section));
        String* context = contextName();
        String* a = promo::constantString(sc::kPromoOverlayContextA);
        String* b = promo::constantString(sc::kPromoOverlayContextB);
        bool overlayContext = context && ((a && context->equals(a)) || (b && context->equals(b)));
        if (overlayContext && !catalogueOverlay && readPos < section->count())
            catalogueOverlay = readImage(section);
        return;
    }
    if (step == optionalStep) {
        if (ByteArray* section = getSection(9))
            setImage(entryImages, extraEntry, readImage(section));
        return;
    }
    if (step == finalStep)
        dropIndex();
}

int32_t Bazaro::entryStep(int32_t entry)
{
    if (entry >= 0 && entry < gameCount && entryKind(entry) == 4)
        return 4;
    if (entry == featuredEntry)
        return 5;
    if (entry == listEntryA)
        return 6;
    if (entry == listEntryB)
        return 7;
    if (entry == catalogueEntry)
        return 8;
    if (optionFlag0() && entry == extraEntry)
        return optionalStep;
    return -1;
}

Image* Bazaro::recolourPng(ByteArray* png, int32_t offset, int32_t length, int32_t entry, int32_t rgb)
{
    if (!png || offset < 0 || length < 0 || length > png->count() - offset)
        return nullptr;
    std::vector<uint8_t> bytes = bytesOf(png);
    std::span<const uint8_t> picture(bytes.data() + offset, static_cast<size_t>(length));
    size_t typeAt = 0;
    uint32_t dataLength = 0;
    // The real palette chunk, found by walking the chunks: "PLTE" bytes inside another chunk's
    // data are not it. The entry must lie inside the chunk's data.
    if (!promo::findPaletteChunk(picture, typeAt, dataLength) || dataLength < 3u * static_cast<uint32_t>(entry + 1) || entry < 0) {
        tolv::log("Bazaro::recolourPng: the picture has no palette entry %d to recolour", entry);
        return nullptr;
    }
    int32_t p = offset + static_cast<int32_t>(typeAt);
    int32_t at = p + 4 + 3 * entry;
    png->set(at, static_cast<int8_t>(rgb >> 16));
    png->set(at + 1, static_cast<int8_t>(rgb >> 8));
    png->set(at + 2, static_cast<int8_t>(rgb));
    bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(rgb >> 16);
    bytes[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(rgb >> 8);
    bytes[static_cast<size_t>(at) + 2] = static_cast<uint8_t>(rgb);
    uint32_t crc = promo::pngCrc(std::span<const uint8_t>(bytes.data() + p, dataLength + 4));
    int32_t crcAt = p + 4 + static_cast<int32_t>(dataLength);
    for (int32_t k = 0; k < 4; ++k)
        png->set(crcAt + k, static_cast<int8_t>(crc >> (24 - 8 * k)));
    java_lang_System::gc();
    Image* image = Image::createImage(png, offset, length);
    if (tolv::exceptionPending()) {
        tolv::clearPendingException();
        return nullptr;
    }
    return image;
}

void Bazaro::releaseImages(bool all)
{
    if (ObjectArray* lists = listImages) {
        for (int32_t l = 0; l < lists->count(); ++l)
            lists->set(l, nullptr);
    }
    listImages = nullptr;
    entryImages = nullptr;
    contextImage = nullptr;
    catalogueOverlay = nullptr;
    if (all) {
        sectionCount = 0;
        sectionOffsets = nullptr;
        glyphTable = nullptr;
        glyphCount = 0;
        fontImages = nullptr;
        uiImages = nullptr;
        texts = nullptr;
        textEnds = nullptr;
        lineWidths = nullptr;
        title = nullptr;
    }
    java_lang_System::gc();
}

String* Bazaro::getText(int32_t id)
{
    ObjectArray* all = texts;
    std::u16string text = promo::constant(sc::kEmptyText);
    if (!all || id < 0 || id >= all->count())
        return promo::stringOf(text); // no such text: nothing to draw
    String* s = static_cast<String*>(all->get(id));
    // Concatenation spells a null text "null".
    text += s ? s->toU16String() : std::u16string(u"null");
    return promo::stringOf(text);
}
