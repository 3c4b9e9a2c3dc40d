#pragma once
// Bazaro: the promotion screen. A static class that shows a catalogue of other games and offers
// from its own resource file (PromoFile.h describes the layout) and hands the chosen link to
// the browser. All of its state lives in the statics below.
//
// Entries, indexed 0 .. entryCount - 1: one game entry per name of the file's entry-name list
// (n = gameCount), then the featured entry (n), list entry A (n + 1), list entry B (n + 2), the
// catalogue entry (n + 3) and, when option flag 0 is set, the extra entry (n + 4). An entry is
// shown only when it got a link that passed both the link check and the link rules (LinkRules.h).
//
// Screen states: 0 loading (one resource step per frame), 1 page, 4 leave, 6 select, 7 direct
// link. Loading ends on the first page, or in leave when the file gives the back key no picture
// or no touch area (outside listener mode), since nothing else leads off the pages. Actions:
// 21 up, 32 down, 23 left, 24 right, 25 select, 27 select by touching the box, 26 back; 0 none.
// The hit test moves the list's selection to a touched row that is not selected yet and answers 0;
// touched again (also by the same tap's release) the row answers 25.
//
// Listener mode: initialised with a listener, the screen makes its one Bazaro object (a Runnable
// and a CommandListener), an OK and a Back command while it loads, and hides its own soft keys.
// The game itself initialises the screen without a listener. The platform calls commandAction on
// its own thread: the command is only queued there, and the next update on the game thread runs
// it (OK as action 25, Back as 26) before the frame's own action, so the screen's statics are
// only ever touched by the game thread.

#include "platform/lcdui/CommandListener.h"

#include "classlib/util/Hashtable.h"
#include "platform/lcdui/Command.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Arrays.h"
#include "runtime/Interfaces.h"
#include "runtime/Object.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>
#include <string>

class String;
class javax_microedition_lcdui_Graphics;

struct Bazaro final : public Object, public java_lang_Runnable, public javax_microedition_lcdui_CommandListener {
    static constexpr int32_t kClassId = 126;

    enum State : int32_t { kLoading = 0, kPage = 1, kLeave = 4, kSelect = 6, kDirect = 7 };
    enum Action : int32_t {
        kNone = 0,
        kUp = 21,
        kLeft = 23,
        kRight = 24,
        kSelectAction = 25,
        kBack = 26,
        kSelectBox = 27,
        kDown = 32,
    };
    static constexpr int32_t kUiImageCount = 14;
    static constexpr int32_t kMaxLines = 24;

    // --- Set-up, entries and links (BazaroSetup.cpp) ---
    static void initialize(javax_microedition_midlet_MIDlet* midlet, Object* display, int32_t width, int32_t height, Object* listener);
    static void initialize(javax_microedition_midlet_MIDlet* midlet, Object* display, int32_t width, int32_t height);
    static void init();
    static void staticInit();
    static void setLayout(int32_t width, int32_t height);
    static int32_t countAvailable();
    static int32_t firstAvailable();
    static int32_t status();
    static bool isAvailable();
    static bool hasEntry();
    static bool isValidLink(String* s, int32_t flags);
    static String* valueFromTemplate(String* templateText, String* name, String* base);
    // The property's value; null when app.jad lacks it (the platform's "PROPERTY VALUE EMPTY")
    // or when it is blank.
    static String* getAppProperty(String* key);
    static void setupEntry(int32_t i, String* name, int32_t flags, String* key, String* base);
    static void setupList(int32_t list, ObjectArray* names, int32_t entry, int32_t lastTextId, String* key);

    // --- Resource file and loading steps (BazaroResources.cpp) ---
    static bool openIndex();
    static void dropIndex();
    static ByteArray* getSection(int32_t i);
    static int32_t readU16(ByteArray* data);
    static ByteArray* readBlock(ByteArray* data);
    static javax_microedition_lcdui_Image* readImage(ByteArray* data);
    static String* readString(ByteArray* data);
    static ObjectArray* readStrings(ByteArray* data);
    static void loadStep(int32_t step);
    static int32_t entryStep(int32_t entry);
    // Listener mode: the OK and Back commands, labelled with texts base + 7 and base + 8.
    static void makeCommands();
    static javax_microedition_lcdui_Image* recolourPng(ByteArray* png, int32_t offset, int32_t length, int32_t entry, int32_t rgb);
    static void releaseImages(bool all);
    static String* getText(int32_t id);
    static void computeTextIds(int32_t gameNames, int32_t namesA, int32_t namesB);

    // --- States and input (BazaroScreen.cpp) ---
    // Forgets both commands (and any command queued but not yet run).
    static void clearCommands();
    // Property table: nine pairs of string constants; nothing reads it.
    static void fillPropertyTable();

    // The instance's interface methods: run does nothing; commandAction queues the command.
    void run() override;
    void commandAction(javax_microedition_lcdui_Command* c, javax_microedition_lcdui_Displayable* d) override;
    void* castInterface(int32_t interfaceId) override;

    static void start(String* title, int32_t contextIndex);
    // The game's entry to the screen: start, then the promotion record store probed
    // (PromoScreen.cpp, beside the game's store wrapper).
    static void enter(String* title, int32_t contextIndex);
    static void resetInput();
    static void open(String* title, int32_t contextIndex);
    static bool update(int32_t action);
    // One step of the screen with the given action (update runs the queued commands' steps
    // first, then this with the frame's action).
    static bool step(int32_t action);
    static int32_t pointerPressed(int32_t x, int32_t y);
    static int32_t pointerReleased(int32_t x, int32_t y);
    static int32_t pointerDragged(int32_t x, int32_t y);
    static int32_t actionAtPoint(int32_t x, int32_t y);
    static void touchPressed(int32_t action);
    static void touchDragged();
    static void touchReleased(int32_t action);
    static void setupPage();
    // Whether the pages can be left by the back key: it is drawn (user-interface image 12) and
    // has a touch area (sized by image 13). When not, the reason is logged.
    static bool backKeyUsable();
    static void openLink();
    static void openDirect();
    // The game's promotion-link state runs these every frame: the screen in direct mode with the
    // direct link pending. The screen shows its page when the visit starts (visitStarted) or
    // when it was not in direct mode yet; the link is offered once per visit: after the question
    // was answered (the screen is then in its leave state) it is not asked again each frame.
    static void enterDirectMode(bool visitStarted);
    static void offerDirectLink();
    static void rotate();
    static void computeBoxGeometry();

    // --- Painting (BazaroPaint.cpp) ---
    static void paint(javax_microedition_lcdui_Graphics* g);
    static void paintPage(javax_microedition_lcdui_Graphics* g);
    static void paintList(javax_microedition_lcdui_Graphics* g);
    static void paintSelectionBox(javax_microedition_lcdui_Graphics* g);
    static void paintSoftKeys(javax_microedition_lcdui_Graphics* g);
    static void fillRectArgb(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb);
    static void gradient(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c1, int32_t c2, bool mirrored);
    static void progressBar(javax_microedition_lcdui_Graphics* g, int32_t y, int32_t w, int32_t value, int32_t max);
    static void drawArrow(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t size, int32_t colour, bool vertical, bool flip);
    static void setClipClamped(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);

    // --- Bitmap font and text layout (BazaroFont.cpp) ---
    static int32_t glyphField(int32_t ch, int32_t fieldOffset);
    static void drawText(String* text, javax_microedition_lcdui_Graphics* g, int32_t maxWidth, int32_t x, int32_t y, int32_t anchor);
    static void drawTextId(int32_t id, javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t anchor);
    static ShortArray* lineBreak(String* text, int32_t maxWidth, bool pipes);
    static String* insertBreakHints(String* text);
    static String* wrapLines(String* text, int32_t maxWidth, int32_t maxLines, bool hints);
    static String* stripSeparators(String* text);
    static void prepareTexts();
    static void formatFeatured();
    static void measureText(String* text);

    // Helpers shared by the files of the screen.
    static javax_microedition_lcdui_Image* uiImage(int32_t i);
    static int32_t imageWidth(javax_microedition_lcdui_Image* image);
    static int32_t imageHeight(javax_microedition_lcdui_Image* image);
    static javax_microedition_lcdui_Image* entryImage(int32_t entry);
    static bool optionFlag0();
    static String* contextName();
    static int32_t entryKind(int32_t entry);

    // --- Set-up state ---
    static inline tolv::Static<javax_microedition_midlet_MIDlet*> midlet;
    static inline tolv::Static<Object*> display;
    static inline tolv::Static<bool> listenerMode;
    static inline tolv::Static<Object*> listenerTarget;
    static inline tolv::Static<Bazaro*> instance;
    static inline tolv::Static<javax_microedition_lcdui_Command*> okCommand;
    static inline tolv::Static<javax_microedition_lcdui_Command*> backCommand;
    static inline tolv::Static<java_util_Hashtable*> propertyTable;
    static inline tolv::Static<int32_t> entryCount;
    static inline tolv::Static<int32_t> gameCount;
    static inline tolv::Static<int32_t> featuredEntry;
    static inline tolv::Static<int32_t> listEntryA;
    static inline tolv::Static<int32_t> listEntryB;
    static inline tolv::Static<int32_t> catalogueEntry;
    static inline tolv::Static<int32_t> extraEntry;
    static inline tolv::Static<ObjectArray*> entryLinks;
    static inline tolv::Static<IntArray*> entryKinds;
    static inline tolv::Static<BoolArray*> entryAvailable;
    static inline tolv::Static<ObjectArray*> listLinks;
    static inline tolv::Static<ObjectArray*> listSources;
    static inline tolv::Static<ObjectArray*> listTextIds;
    static inline tolv::Static<IntArray*> listCounts;
    static inline tolv::Static<int32_t> screenWidth;
    static inline tolv::Static<int32_t> screenHeight;
    static inline tolv::Static<int32_t> halfWidth;
    static inline tolv::Static<int32_t> halfHeight;
    static inline tolv::Static<int32_t> topMargin;
    static inline tolv::Static<int32_t> middleY;
    static inline tolv::Static<int32_t> lowerY;
    static inline tolv::Static<int32_t> softKeyMarginLeft;
    static inline tolv::Static<int32_t> softKeyMarginRight;
    static inline tolv::Static<ObjectArray*> contextNames;
    static inline tolv::Static<int32_t> contextIndex;
    static inline tolv::Static<ObjectArray*> listNamesA;
    static inline tolv::Static<ObjectArray*> listNamesB;
    static inline tolv::Static<ObjectArray*> listNamesC;
    static inline tolv::Static<BoolArray*> optionFlags;
    static inline tolv::Static<String*> dataVersion;
    static inline tolv::Static<String*> versionPrefix;
    static inline tolv::Static<String*> linkTemplate;
    static inline tolv::Static<bool> numberLinks;
    static inline tolv::Static<String*> catalogueLink;
    static inline tolv::Static<String*> featuredText;
    static inline tolv::Static<String*> directLink;
    static inline tolv::Static<bool> directLinkReady;
    static inline tolv::Static<int32_t> gameLinkCount;
    static inline tolv::Static<int32_t> availableCount;
    static inline tolv::Static<bool> loaded;
    static inline tolv::Static<int32_t> selectionColour;

    // Text ids: base, and fixedTextIds = base + 1 .. base + 13, lastA, lastB, lastB + 1, lastB + 2.
    static inline tolv::Static<int32_t> textBase;
    static inline tolv::Static<IntArray*> fixedTextIds;
    static inline tolv::Static<int32_t> lastTextA;
    static inline tolv::Static<int32_t> lastTextB;
    // Loading-step numbering: counters 8 and -1, the optional and the final step.
    static inline tolv::Static<int32_t> stepCounterUp;
    static inline tolv::Static<int32_t> stepCounterDown;
    static inline tolv::Static<int32_t> optionalStep;
    static inline tolv::Static<int32_t> finalStep;

    // --- Resource file state ---
    static inline tolv::Static<int32_t> readPos;
    // A read ran past its data: it gave 0 or null, and nothing more is read until the next step.
    static inline tolv::Static<bool> readFailed;
    static inline tolv::Static<int32_t> sectionCount;
    static inline tolv::Static<IntArray*> sectionOffsets;
    static inline tolv::Static<int32_t> fileLength;
    static inline tolv::Static<ObjectArray*> uiImages;
    static inline tolv::Static<ObjectArray*> entryImages;
    static inline tolv::Static<ObjectArray*> listImages;
    static inline tolv::Static<javax_microedition_lcdui_Image*> contextImage;
    static inline tolv::Static<javax_microedition_lcdui_Image*> catalogueOverlay;
    static inline tolv::Static<ObjectArray*> fontImages;
    static inline tolv::Static<ByteArray*> glyphTable;
    static inline tolv::Static<int32_t> glyphCount;
    static inline tolv::Static<int32_t> glyphHeight;
    static inline tolv::Static<ObjectArray*> texts;
    static inline tolv::Static<ShortArray*> textEnds;
    // Nothing to load: the file names no context of the number the screen was opened on, or it
    // could not be indexed when the screen opened (it was read at set-up, so it went missing
    // since). With nothing to show, the screen leaves instead of showing a page.
    static inline tolv::Static<bool> loadFailed;

    // --- Bitmap font ---
    static inline tolv::Static<int32_t> wideGlyphs;
    static inline tolv::Static<int32_t> glyphX;
    static inline tolv::Static<int32_t> glyphY;
    static inline tolv::Static<int32_t> glyphW;
    static inline tolv::Static<int32_t> glyphH;
    static inline tolv::Static<int32_t> fontIndex;
    static inline tolv::Static<int32_t> letterSpacing;
    static inline tolv::Static<IntArray*> lineWidths;
    static inline tolv::Static<int32_t> textWidth;
    static inline tolv::Static<int32_t> textHeight;
    static inline tolv::Static<bool> measureOnly;
    static inline tolv::Static<ShortArray*> lineTable;

    // --- Screen state ---
    static inline tolv::Static<int32_t> screenState;
    static inline tolv::Static<bool> active;
    static inline tolv::Static<String*> title;
    static inline tolv::Static<int32_t> loadingStep;
    static inline tolv::Static<int32_t> stepCount;
    static inline tolv::Static<int32_t> currentEntry;
    static inline tolv::Static<int32_t> pageTextId;
    static inline tolv::Static<bool> listPage;
    static inline tolv::Static<int32_t> currentList;
    static inline tolv::Static<int32_t> itemCount;
    static inline tolv::Static<int32_t> firstVisible;
    static inline tolv::Static<int32_t> selectedRow;
    static inline tolv::Static<int32_t> visibleRows;
    static inline tolv::Static<bool> boxShown;
    static inline tolv::Static<int32_t> promptTextId;
    static inline tolv::Static<int32_t> boxX;
    static inline tolv::Static<int32_t> boxY;
    static inline tolv::Static<int32_t> boxWidth;
    static inline tolv::Static<int32_t> boxHeight;
    static inline tolv::Static<int32_t> listX;
    static inline tolv::Static<int32_t> listWidth;
    static inline tolv::Static<int32_t> listTop;
    static inline tolv::Static<int32_t> rowHeight;
    static inline tolv::Static<int32_t> upArrowY;
    static inline tolv::Static<int32_t> downArrowY;
    static inline tolv::Static<int32_t> action;
    static inline tolv::Static<bool> actionInjected;
    static inline tolv::Static<int32_t> pressedAction;
    // The selected row that the last press on a list page with an action found (-1 until then).
    static inline tolv::Static<int32_t> pressedRow;
    static inline tolv::Static<bool> leftPressed;
    static inline tolv::Static<bool> rightPressed;
    static inline tolv::Static<bool> pressFlag;
    static inline tolv::Static<bool> dragFlag;
    static inline tolv::Static<String*> pendingLink;
    static inline tolv::Static<bool> directMode;
    static inline tolv::Static<Object*> systemFont;
    static inline tolv::Static<int32_t> arrowFrames;
};
