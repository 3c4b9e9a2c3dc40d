#pragma once
// javax.microedition.lcdui.Font: every face, style and size measures and draws with the one
// system font, so all Fonts report the same ascent and height.

#include "runtime/Arrays.h"
#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class String;
class java_util_Hashtable;

class javax_microedition_lcdui_Font : public Object {
public:
    static constexpr int32_t kClassId = 88;

    static constexpr int32_t FACE_SYSTEM = 0;
    static constexpr int32_t FACE_MONOSPACE = 32;
    static constexpr int32_t FACE_PROPORTIONAL = 64;
    static constexpr int32_t STYLE_PLAIN = 0;
    static constexpr int32_t STYLE_BOLD = 1;
    static constexpr int32_t STYLE_ITALIC = 2;
    static constexpr int32_t STYLE_UNDERLINED = 4;
    static constexpr int32_t SIZE_MEDIUM = 0;
    static constexpr int32_t SIZE_SMALL = 8;
    static constexpr int32_t SIZE_LARGE = 16;
    static constexpr int32_t FONT_STATIC_TEXT = 0;
    static constexpr int32_t FONT_INPUT_TEXT = 1;

    // new Font(face, style, size).
    static javax_microedition_lcdui_Font* create(int32_t face, int32_t style, int32_t size);
    // Font(face, style, size): stores them, then init fills the metrics.
    void construct(int32_t face, int32_t style, int32_t size);
    // The native: face, style and size, and the system font's ascent and height (0 without a
    // font).
    void init(int32_t face, int32_t style, int32_t size);

    // Font(0, 0, 0), made on first use and kept in `defaultFont`.
    static javax_microedition_lcdui_Font* getDefaultFont();
    // The same, by a second name.
    static javax_microedition_lcdui_Font* getDefault() { return getDefaultFont(); }
    // FONT_STATIC_TEXT and FONT_INPUT_TEXT give the default Font; anything else raises
    // IllegalArgumentException.
    static javax_microedition_lcdui_Font* getFont(int32_t specifier);
    // A cached Font per face | style | size (the arguments are not checked).
    static javax_microedition_lcdui_Font* getFont(int32_t face, int32_t style, int32_t size);

    // Slots 6 and 7.
    virtual int32_t getSize();
    virtual int32_t getHeight();

    int32_t getFace() { return face; }
    int32_t getStyle() { return style; }
    int32_t getBaselinePosition() { return ascent; }
    bool isPlain() { return style == STYLE_PLAIN; }
    bool isBold() { return (style & STYLE_BOLD) != 0; }
    bool isItalic() { return (style & STYLE_ITALIC) != 0; }
    bool isUnderlined() { return (style & STYLE_UNDERLINED) != 0; }

    int32_t stringWidth(String* str);
    int32_t charWidth(char16_t c);
    // Raises ArrayIndexOutOfBoundsException for a range outside the array.
    int32_t charsWidth(CharArray* ch, int32_t offset, int32_t length);

    static tolv::Static<javax_microedition_lcdui_Font*> defaultFont;
    // The Fonts made by getFont(face, style, size), keyed by Integer(face | style | size).
    static tolv::Static<java_util_Hashtable*> fontCache;
    static constexpr int32_t kCacheCapacity = 4;

    int32_t face;
    int32_t style;
    int32_t size;
    int32_t ascent;
    int32_t height;
};
