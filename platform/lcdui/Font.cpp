/*
 * A Font stores its face, style and size as given, but takes its ascent and height from the shared
 * text renderer, so every Font measures alike. The default Font is made once and kept in a static.
 * getFont(face, style, size) looks Fonts up in a Hashtable that is created on first use and keyed
 * by the OR of the three values. The width methods turn their characters into UTF-16 text and ask
 * TextWidth.
 */
#include "platform/lcdui/Font.h"

#include "platform/lcdui/TextRenderer.h"

#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <string>

using Font = javax_microedition_lcdui_Font;

TOLV_REGISTER_CLASS(javax_microedition_lcdui_Font, 88);

tolv::Static<Font*> Font::defaultFont;
tolv::Static<java_util_Hashtable*> Font::fontCache;

Font* Font::create(int32_t face, int32_t style, int32_t size)
{
    Font* font = tolv::allocObject<Font>();
    if (!font)
        return nullptr;
    font->construct(face, style, size);
    return font;
}

void Font::construct(int32_t faceValue, int32_t styleValue, int32_t sizeValue)
{
    face = faceValue;
    style = styleValue;
    size = sizeValue;
    ascent = 0;
    height = 0;
    // ascent and height stay 0 until this call reads them from the renderer. init then stores
    // face, style and size a second time.
    init(faceValue, styleValue, sizeValue);
}

void Font::init(int32_t faceValue, int32_t styleValue, int32_t sizeValue)
{
    face = faceValue;
    style = styleValue;
    size = sizeValue;
    lcdui::TextRenderer& renderer = lcdui::TextRenderer::shared();
    ascent = renderer.ascent();
    height = renderer.height();
}

int32_t Font::getSize()
{
    return size;
}

int32_t Font::getHeight()
{
    return height;
}

Font* Font::getDefaultFont()
{
    // If creation fails, defaultFont stays null and the next call tries again.
    if (!defaultFont.get())
        defaultFont = create(FACE_SYSTEM, STYLE_PLAIN, SIZE_MEDIUM);
    return defaultFont;
}

Font* Font::getFont(int32_t specifier)
{
    // Only 0 and 1 are accepted. For anything else the exception is left pending and null is
    // returned.
    if (specifier == FONT_STATIC_TEXT || specifier == FONT_INPUT_TEXT)
        return getDefaultFont();
    tolv::raiseException(java_lang_Throwable::create(tolv::exc::IllegalArgumentException));
    return nullptr;
}

Font* Font::getFont(int32_t faceValue, int32_t styleValue, int32_t sizeValue)
{
    // If the table cannot be made, no Font is created and null is returned.
    if (!fontCache.get()) {
        // A table of 4 buckets, so a threshold of 3.
        java_util_Hashtable* cache = java_util_Hashtable::create(kCacheCapacity);
        if (!cache)
            return nullptr;
        fontCache = cache;
    }
    // The key is face | style | size, so fonts whose bits combine alike share one entry.
    java_lang_Integer* key = java_lang_Integer::create(faceValue | styleValue | sizeValue);
    if (!key)
        return nullptr;
    if (Object* cached = fontCache->get(key))
        return static_cast<Font*>(cached);
    Font* font = create(faceValue, styleValue, sizeValue);
    if (!font)
        return nullptr;
    fontCache->put(key, font);
    // A full heap only keeps the font out of the cache.
    tolv::clearPendingException();
    return font;
}

int32_t Font::stringWidth(String* str)
{
    // A null string fails nullCheck and measures 0.
    if (!tolv::nullCheck(str))
        return 0;
    std::u16string text = str->toU16String();
    return lcdui::TextWidth(text);
}

int32_t Font::charWidth(char16_t c)
{
    return lcdui::TextWidth(std::u16string_view(&c, 1));
}

int32_t Font::charsWidth(CharArray* ch, int32_t offset, int32_t length)
{
    if (!tolv::nullCheck(ch))
        return 0;
    // The reported index is the offset when that is negative, otherwise offset + length. For
    // example, offset 3 and length 10 on a 5-element array reports 13.
    if (!ch->checkRange(offset, length)) {
        tolv::raiseArrayIndexOutOfBounds(offset < 0 ? offset : offset + length);
        return 0;
    }
    // Only the checked range is copied into the text that is measured.
    std::u16string text(ch->elements() + offset, ch->elements() + offset + length);
    return lcdui::TextWidth(text);
}
