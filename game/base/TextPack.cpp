#include "game/base/TextPack.h"

#include "classlib/io/InputStream.h"
#include "game/base/PackReader.h"
#include "game/base/StreamReaders.h"
#include "game/base/TextsShown.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <string>

namespace {

// "entry E of PACK" for a table read from the open pack, else "a stream".
std::string tableName(java_io_InputStream* in)
{
    String* pack = PackReader::packName;
    if (in != PackReader::packStream.get() || !pack)
        return "a stream";
    return "entry " + std::to_string(PackReader::packEntryNumber.get()) + " of " + pack->toUtf8();
}

// Refuses a damaged table: one log line naming it and what is wrong, the exception (if any)
// dropped, the table left empty, so that every text of it reads as the empty text.
int32_t refuse(java_io_InputStream* in, const char* why, int32_t value)
{
    tolv::clearPendingException();
    tolv::log("text pack: %s: %s (%d); the table is refused and its texts are empty", tableName(in).c_str(), why, value);
    TextPack::freeTextPack();
    return 0;
}

String* emptyText()
{
    if (String* empty = StaticClass::stringConstant(tolv::sc::kEmptyText))
        return empty;
    // A pool without the constant still gives an empty text, made once and kept.
    if (!TextPack::fallbackEmptyText)
        TextPack::fallbackEmptyText = tolv::newString(std::u16string_view());
    return TextPack::fallbackEmptyText;
}

}

int32_t TextPack::loadTextPack(java_io_InputStream* in)
{
    if (!tolv::nullCheck(in))
        return 0;
    // What the stream still holds: the rest of the entry for the open pack's stream.
    const int32_t limit = StreamReaders::bytesLeft(in);

    const int32_t count = StreamReaders::readIntLE(in);
    if (tolv::exceptionPending())
        return refuse(in, "the stream failed reading the count, bytes left", limit);
    // The offsets are read before anything else: a count they cannot fit asks for a table the
    // data cannot fill.
    if (count < 0 || count > (limit - 4) / 4)
        return refuse(in, "the text count does not fit the data", count);

    IntArray* offsets = IntArray::create(count + 1);
    if (!offsets || !offsets->data)
        return refuse(in, "no memory for the offsets of texts", count);
    textOffsets = offsets;
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t end = StreamReaders::readIntLE(in);
        if (tolv::exceptionPending())
            return refuse(in, "the stream failed inside the offsets at text", i - 1);
        offsets->set(i, end);
    }
    // The end offsets are not checked against each other: a text whose range does not lie in
    // the text bytes reads as the empty text (getString). Only the bytes the data holds are
    // taken, so a last offset past the data asks for no more than that.
    const int32_t declared = offsets->get(count);
    const int32_t room = limit - 4 * (count + 1);
    const int32_t textBytes = std::clamp(declared, 0, room);
    ByteArray* data = ByteArray::create(textBytes);
    if (!data || (textBytes > 0 && !data->data))
        return refuse(in, "no memory for the text bytes", textBytes);
    textData = data;
    StreamReaders::readFully(in, data, 0, textBytes);
    if (tolv::exceptionPending())
        return refuse(in, "the stream ended inside the text bytes, expected", textBytes);
    textCount = count;

    int32_t outside = 0;
    int32_t firstOutside = -1;
    for (int32_t id = 0; id < count; ++id) {
        if (textLiesInData(id))
            continue;
        if (outside++ == 0)
            firstOutside = id;
    }
    if (outside > 0)
        tolv::log("text pack: %s: %d texts from text %d do not lie in the %d text bytes; they are empty", tableName(in).c_str(), outside,
                  firstOutside, textBytes);
    return textBytes + 4 * (count + 1);
}

bool TextPack::textLiesInData(int32_t id)
{
    IntArray* offsets = textOffsets;
    ByteArray* data = textData;
    if (!offsets || !data || id < 0 || id + 1 >= offsets->count())
        return false;
    const int32_t start = offsets->get(id);
    const int32_t end = offsets->get(id + 1);
    return start >= 0 && start <= end && end <= data->count();
}

void TextPack::cacheAllStrings()
{
    const int32_t count = textCount;
    ObjectArray* cache = ObjectArray::create(String::kClassId, count);
    if (!cache || (count > 0 && !cache->data)) {
        tolv::log("text pack: no memory to cache %d texts", count);
        return;
    }
    for (int32_t id = 0; id < count; ++id) {
        String* text = getString(id);
        if (tolv::exceptionPending())
            return;
        cache->set(id, text);
    }
    textCache = cache;
    textOffsets = nullptr;
    textData = nullptr;
    java_lang_System::gc();
}

String* TextPack::getString(int32_t id)
{
    if (id < 0 || id >= textCount)
        return emptyText();
    if (ObjectArray* cache = textCache) {
        String* text = static_cast<String*>(cache->get(id));
        return text ? text : emptyText();
    }
    IntArray* offsets = textOffsets;
    ByteArray* data = textData;
    if (!offsets || !data || !textLiesInData(id))
        return emptyText();
    const int32_t start = offsets->get(id);
    const int32_t end = offsets->get(id + 1);
    if (end == start)
        return emptyText();
    String* text = String::create(data, start, end - start, textEncoding);
    return text ? text : emptyText();
}

void TextPack::initTextEncoding()
{
    textEncoding = StaticClass::stringConstant(tolv::sc::kTextEncoding);
}

void TextPack::freeTextPack()
{
    if (ObjectArray* cache = textCache) {
        for (int32_t i = 0; i < cache->count(); ++i)
            cache->set(i, nullptr);
    }
    textData = nullptr;
    textOffsets = nullptr;
    textCache = nullptr;
    textCount = 0;
}

void TextPack::loadTextPackEntry(int32_t entry)
{
    loadTextPackFrom(StaticClass::stringConstant(tolv::sc::kTextPack), entry);
}

void TextPack::loadTextPackEntry(int32_t entry, int32_t)
{
    loadTextPackEntry(entry);
}

void TextPack::loadTextPackFrom(String* pack, int32_t entry)
{
    freeTextPack();
    PackReader::packOpen(pack);
    if (tolv::exceptionPending())
        return;
    PackReader::packSeekEntry(entry);
    if (tolv::exceptionPending())
        return;
    const int32_t read = loadTextPack(PackReader::packStream);
    if (tolv::exceptionPending())
        return;
    // A table of the text pack that stops short of the texts the game shows from it keeps the
    // texts it has; the missing ones read as the empty text.
    const int32_t needed = textsNeeded(entry);
    if (read > 0 && textCount < needed && pack && pack->equals(StaticClass::stringConstant(tolv::sc::kTextPack)))
        tolv::log("text pack: entry %d of %s holds %d texts, the game shows texts up to %d; the missing ones are empty", entry,
                  pack->toUtf8().c_str(), textCount.get(), needed - 1);
    PackReader::packClose();
    cacheAllStrings();
}

String* TextPack::utf8ToString(ByteArray* b, int32_t off, int32_t len)
{
    if (!tolv::nullCheck(b))
        return nullptr;
    if (!b->checkRange(off, len)) {
        tolv::raiseArrayIndexOutOfBounds(off < 0 || off > b->count() ? off : b->count());
        return nullptr;
    }
    std::u16string text;
    const int32_t end = off + len;
    int32_t i = off;
    while (i < end) {
        const int32_t lead = b->get(i) & 0xFF;
        if (lead < 0x80) {
            text.push_back(static_cast<char16_t>(lead));
            i += 1;
            continue;
        }
        const bool threeBytes = (lead & 0xE0) == 0xE0;
        const bool twoBytes = !threeBytes && (lead & 0xC0) == 0xC0;
        const int32_t size = threeBytes ? 3 : twoBytes ? 2 : 0;
        bool good = size > 0 && i + size <= end;
        for (int32_t k = 1; good && k < size; ++k)
            good = (b->get(i + k) & 0xC0) == 0x80;
        if (!good)
            return StaticClass::stringConstant(tolv::sc::kEmptyText);
        if (threeBytes) {
            const int32_t b1 = b->get(i + 1) & 0x3F;
            const int32_t b2 = b->get(i + 2) & 0x3F;
            text.push_back(static_cast<char16_t>((lead & 0x0F) << 12 | b1 << 6 | b2));
        } else {
            text.push_back(static_cast<char16_t>((lead & 0x1F) << 6 | (b->get(i + 1) & 0x3F)));
        }
        i += size;
    }
    return tolv::newString(std::u16string_view(text));
}
