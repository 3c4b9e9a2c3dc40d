#include "platform/lcdui/Font.h"

#include "platform/lcdui/TextRenderer.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <string>

using Font = javax_microedition_lcdui_Font;

TOLV_REGISTER_CLASS(javax_microedition_lcdui_Font, 88);

tolv::Static<Font*> Font::defaultFont;
tolv::Static<ObjectArray*> Font::fontCache;

namespace {

// Cache slots the first array holds; it doubles when full.
constexpr int32_t kCacheStart = 4;

int32_t cacheKey(Font* font)
{
    return font->face | font->style | font->size;
}

}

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
    if (!defaultFont.get())
        defaultFont = create(FACE_SYSTEM, STYLE_PLAIN, SIZE_MEDIUM);
    return defaultFont;
}

Font* Font::getFont(int32_t specifier)
{
    if (specifier == FONT_STATIC_TEXT || specifier == FONT_INPUT_TEXT)
        return getDefaultFont();
    tolv::raiseException(java_lang_Throwable::create(tolv::exc::IllegalArgumentException));
    return nullptr;
}

Font* Font::getFont(int32_t faceValue, int32_t styleValue, int32_t sizeValue)
{
    const int32_t key = faceValue | styleValue | sizeValue;
    if (!fontCache.get()) {
        ObjectArray* cache = ObjectArray::create(kClassId, kCacheStart);
        if (!cache || cache->count() == 0)
            return nullptr;
        fontCache = cache;
    }
    int32_t used = 0;
    for (int32_t n = fontCache->count(); used < n; ++used) {
        auto* cached = static_cast<Font*>(fontCache->get(used));
        if (!cached)
            break;
        if (cacheKey(cached) == key)
            return cached;
    }
    Font* font = create(faceValue, styleValue, sizeValue);
    if (!font)
        return nullptr;
    if (used == fontCache->count()) {
        ObjectArray* grown = ObjectArray::create(kClassId, used * 2);
        if (!grown || grown->count() == 0)
            return font;
        java_lang_System::arraycopy(fontCache, 0, grown, 0, used);
        fontCache = grown;
    }
    fontCache->set(used, font);
    return font;
}

int32_t Font::stringWidth(String* str)
{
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
    if (!ch->checkRange(offset, length)) {
        tolv::raiseArrayIndexOutOfBounds(offset < 0 ? offset : offset + length);
        return 0;
    }
    std::u16string text(ch->elements() + offset, ch->elements() + offset + length);
    return lcdui::TextWidth(text);
}
