// The promotion screen's states and input: opening, one step per frame, the pages and the
// selection, the touch entry points and the hand-off of the chosen link to the browser.

#include "game/frontend/promo/Bazaro.h"

#include "game/frontend/promo/LinkRules.h"
#include "game/frontend/promo/BazaroText.h"

#include "platform/lcdui/Command.h"
#include "platform/lcdui/Font.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Thread.h"

#include <mutex>
#include <vector>

namespace sc = tolv::sc;

namespace {

// Texts base + 7 and base + 8 label the OK and Back commands.
constexpr int32_t kOkTextOffset = 7;
constexpr int32_t kBackTextOffset = 8;

// The commands the platform's thread handed over, waiting for the game thread's next update;
// the lock also guards the two command statics, which that thread compares against.
std::mutex& commandLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<int32_t>& queuedCommands()
{
    static std::vector<int32_t> queue;
    return queue;
}


// Entry index of the next available entry in direction `step` (+1 or -1), wrapping.
int32_t nextAvailable(int32_t from, int32_t step)
{
    BoolArray* available = Bazaro::entryAvailable;
    int32_t count = Bazaro::entryCount;
    if (!available || count <= 0)
        return from;
    int32_t e = from;
    for (int32_t k = 0; k < count; ++k) {
        e += step;
        if (e < 0)
            e = count - 1;
        else if (e >= count)
            e = 0;
        if (available->get(e))
            return e;
    }
    return from;
}

String* listLink(int32_t list, int32_t row)
{
    ObjectArray* lists = Bazaro::listLinks;
    ObjectArray* links = lists ? static_cast<ObjectArray*>(lists->get(list)) : nullptr;
    return links ? static_cast<String*>(links->get(row)) : nullptr;
}

String* entryLink(int32_t entry)
{
    ObjectArray* links = Bazaro::entryLinks;
    return links ? static_cast<String*>(links->get(entry)) : nullptr;
}

bool hasArea(javax_microedition_lcdui_Image* image)
{
    return Bazaro::imageWidth(image) > 0 && Bazaro::imageHeight(image) > 0;
}

}

bool Bazaro::backKeyUsable()
{
    // In listener mode the platform's Back command leaves, and the soft keys are not shown.
    if (listenerMode)
        return true;
    // Image 12 is what the key shows; image 13, its pressed look, also sizes where it is tapped.
    bool seen = hasArea(uiImage(12));
    bool tapped = hasArea(uiImage(13));
    if (seen && tapped)
        return true;
    if (!seen && !tapped)
        tolv::log("Bazaro: the promotion file lacks user-interface images 12 and 13, the back key's picture and touch area; the promotion screen leaves");
    else if (!seen)
        tolv::log("Bazaro: the promotion file lacks user-interface image 12, the back key's picture; the promotion screen leaves");
    else
        tolv::log("Bazaro: the promotion file lacks user-interface image 13, which gives the back key its touch area; the promotion screen leaves");
    return false;
}

void Bazaro::resetInput()
{
    actionInjected = true;
    action = 0;
    pressedAction = 0;
    pressedRow = -1;
    pressFlag = false;
    dragFlag = false;
    leftPressed = false;
    rightPressed = false;
}

void Bazaro::start(String* text, int32_t context)
{
    resetInput();
    directMode = false;
    open(text, context);
    stepCount = entryCount + 4;
    currentEntry = firstAvailable();
}

void Bazaro::open(String* text, int32_t context)
{
    ObjectArray* names = contextNames;
    // Without a context of that number the file holds no texts or pictures to load for it (a
    // file naming no context at all passes set-up, which needs none): the screen opens as one
    // whose file went missing since set-up, and leaves at its first step instead of loading.
    bool named = names && context >= 0 && context < names->count();
    if (named)
        contextIndex = context;
    else
        tolv::log("Bazaro::open: the promotion file names no context %d; the promotion screen leaves", context);
    loadingStep = -1;
    title = text;
    screenState = kLoading;
    currentEntry = 0;
    firstVisible = 0;
    selectedRow = 0;
    lineWidths = IntArray::create(10);
    active = true;
    loadFailed = !named;
    systemFont = javax_microedition_lcdui_Font::getFont(0, 0, 8);
    leftPressed = false;
    rightPressed = false;
}

void Bazaro::setupPage()
{
    int32_t entry = currentEntry;
    pageTextId = entry;
    selectedRow = 0;
    itemCount = 0;
    firstVisible = 0;
    listPage = false;
    std::u16string link = promo::textOf(entryLink(entry));
    boxShown = !link.empty() && link != promo::constant(sc::kPromoDisabledLink);
    if (entry == listEntryA || entry == listEntryB) {
        listPage = true;
        currentList = entry == listEntryA ? 0 : 1;
        boxShown = false;
    } else if (entry == catalogueEntry || (optionFlag0() && entry == extraEntry)) {
        boxShown = true;
    }
    promptTextId = textBase + (entryKind(entry) == 4 ? 10 : 9);
    if (listPage) {
        IntArray* counts = listCounts;
        itemCount = counts ? counts->get(currentList) : 0;
    }
}

void Bazaro::makeCommands()
{
    // Made outside the lock: an allocation may run the collector.
    javax_microedition_lcdui_Command* ok = javax_microedition_lcdui_Command::create(getText(textBase + kOkTextOffset), javax_microedition_lcdui_Command::OK, 1);
    if (tolv::exceptionPending())
        return;
    javax_microedition_lcdui_Command* back = javax_microedition_lcdui_Command::create(getText(textBase + kBackTextOffset), javax_microedition_lcdui_Command::BACK, 1);
    if (tolv::exceptionPending())
        return;
    std::lock_guard<std::mutex> lock(commandLock());
    okCommand = ok;
    backCommand = back;
}

void Bazaro::clearCommands()
{
    std::lock_guard<std::mutex> lock(commandLock());
    okCommand = nullptr;
    backCommand = nullptr;
    queuedCommands().clear();
}

void Bazaro::run() { }

void Bazaro::commandAction(javax_microedition_lcdui_Command* c, javax_microedition_lcdui_Displayable*)
{
    // Called on the platform's thread: only the queue and the two commands are touched, under
    // their lock; the game thread's next update runs the action. The commands exist only in
    // listener mode.
    std::lock_guard<std::mutex> lock(commandLock());
    if (!c)
        return;
    if (c == okCommand.get())
        queuedCommands().push_back(kSelectAction);
    else if (c == backCommand.get())
        queuedCommands().push_back(kBack);
}

void* Bazaro::castInterface(int32_t interfaceId)
{
    if (interfaceId == java_lang_Runnable::kInterfaceId)
        return static_cast<java_lang_Runnable*>(this);
    if (interfaceId == javax_microedition_lcdui_CommandListener::kInterfaceId)
        return static_cast<javax_microedition_lcdui_CommandListener*>(this);
    return Object::castInterface(interfaceId);
}

bool Bazaro::update(int32_t newAction)
{
    std::vector<int32_t> commands;
    {
        std::lock_guard<std::mutex> lock(commandLock());
        commands.swap(queuedCommands());
    }
    for (int32_t command : commands) {
        step(command);
        if (tolv::exceptionPending())
            return true;
    }
    return step(newAction);
}

bool Bazaro::step(int32_t newAction)
{
    if (directMode)
        return !directLinkReady || screenState == kLeave;
    if (!loaded)
        return true;
    if (actionInjected)
        actionInjected = false;
    else
        action = newAction;
    switch (screenState) {
    case kLoading:
        if (loadFailed) {
            // No context to load, or the file could not be indexed: there is nothing to show.
            screenState = kLeave;
            return false;
        }
        if (loadingStep >= stepCount) {
            if (!backKeyUsable()) {
                // Outside listener mode the back key is the only way off the pages: a screen
                // whose key cannot be seen or tapped would keep the player for good.
                screenState = kLeave;
            } else {
                prepareTexts();
                screenState = kPage;
                setupPage();
            }
        } else {
            loadStep(loadingStep);
        }
        loadingStep += 1;
        return false;
    case kPage:
        switch (action) {
        case kUp:
            if (listPage && selectedRow > 0) {
                selectedRow -= 1;
                if (selectedRow < firstVisible)
                    firstVisible -= 1;
            }
            break;
        case kDown:
            if (listPage && selectedRow < itemCount - 1) {
                selectedRow += 1;
                if (selectedRow - firstVisible >= visibleRows)
                    firstVisible += 1;
            }
            break;
        case kLeft:
        case kRight:
            if (countAvailable() >= 2) {
                currentEntry = nextAvailable(currentEntry, action == kLeft ? -1 : 1);
                if (action == kLeft)
                    leftPressed = true;
                else
                    rightPressed = true;
                selectedRow = 0;
                firstVisible = 0;
                setupPage();
            }
            break;
        case kSelectAction:
        case kSelectBox:
            screenState = kSelect;
            break;
        case kBack:
            screenState = kLeave;
            break;
        default:
            break;
        }
        action = 0;
        return false;
    case kLeave:
        releaseImages(true);
        if (listenerMode)
            clearCommands();
        active = false;
        return true;
    case kSelect: {
        String* chosen = listPage ? listLink(currentList, selectedRow) : entryLink(currentEntry);
        std::u16string link = promo::textOf(chosen);
        if (!link.empty() && numberLinks) {
            std::u16string marker = promo::constant(sc::kPromoContextMarker);
            std::u16string context = promo::textOf(contextName());
            size_t j = marker.empty() ? std::u16string::npos : link.find(marker);
            if (j != std::u16string::npos) {
                // The two characters after the marker make way for the context name.
                size_t rest = std::min(link.size(), j + marker.size() + 2);
                link = link.substr(0, j) + marker + context + link.substr(rest);
            } else {
                link += marker + context;
            }
        }
        pendingLink = promo::stringOf(link);
        return false;
    }
    default:
        return false;
    }
}

void Bazaro::openLink()
{
    String* link = pendingLink;
    if (!link)
        return;
    pendingLink = nullptr;
    if (link->length() == 0) {
        // Nothing to open: back to the page rather than waiting in the select state for good.
        screenState = directMode ? kLeave : kPage;
        return;
    }
    std::u16string text = link->toU16String();
    bool launched = false;
    javax_microedition_midlet_MIDlet* owner = midlet;
    if (promo::isSafeLink(text)) {
        launched = tolv::nullCheck(owner) && owner->platformRequest(link);
        if (tolv::catchPending({ 35 }))
            launched = false;
        java_lang_Thread::sleep(200);
        tolv::catchPending({ 35 });
    } else {
        tolv::log("Bazaro::openLink: link refused by the link rules");
    }
    screenState = directMode ? kLeave : kPage;
    // The application ends only when the browser was started; otherwise the page stays.
    if (launched)
        owner->notifyDestroyed();
}

void Bazaro::openDirect()
{
    directMode = true;
    if (hasEntry()) {
        pendingLink = directLink;
        screenState = kDirect;
    }
}

void Bazaro::enterDirectMode(bool visitStarted)
{
    if (visitStarted || !directMode)
        screenState = kPage;
    directMode = true;
}

void Bazaro::offerDirectLink()
{
    if (directLinkReady && screenState != kLeave) {
        screenState = kDirect;
        pendingLink = directLink;
    }
}

void Bazaro::rotate()
{
    setLayout(screenHeight, screenWidth);
    if (screenState == kPage)
        setupPage();
}

void Bazaro::computeBoxGeometry()
{
    measureText(getText(promptTextId));
    int32_t sw = glyphField(32, glyphW);
    int32_t sh = glyphField(32, glyphH);
    boxWidth = textWidth + sw / 2;
    boxHeight = textHeight + sh / 3 + ((sh / 3) % 2 == 1 ? 1 : 0);
    boxX = halfWidth - boxWidth / 2;
    int32_t entry = currentEntry;
    int32_t centre = entryKind(entry) == 4 || entry == extraEntry ? middleY : lowerY;
    boxY = centre - boxHeight / 2;
    if (optionFlag0() && entry == extraEntry)
        boxY = screenHeight * 80 / 100;
}

int32_t Bazaro::actionAtPoint(int32_t x, int32_t y)
{
    if (x < 1 || y < 1 || screenState == kLoading || !active)
        return kNone;
    int32_t w = screenWidth;
    int32_t h = screenHeight;
    if (listPage) {
        int32_t c = w / 100;
        int32_t a = h * 5 / 100;
        if (listX + 3 * c < x && x < listX + listWidth - 3 * c) {
            for (int32_t k = 0; k < visibleRows; ++k) {
                int32_t r = firstVisible + k;
                if (listTop + k * rowHeight < y && y < listTop + (k + 1) * rowHeight) {
                    // A touch on another row moves the selection there; the release on it then
                    // finds it selected and chooses it, so one tap chooses a row.
                    if (r == selectedRow)
                        return kSelectAction;
                    if (r < itemCount)
                        selectedRow = r;
                    return kNone;
                }
            }
        }
        int32_t soft = imageWidth(uiImage(12));
        if (itemCount > visibleRows && x > soft * 3 / 2 + 2 && x < w - soft * 3 / 2 + 2) {
            ObjectArray* lists = listImages;
            ObjectArray* images = lists ? static_cast<ObjectArray*>(lists->get(currentList)) : nullptr;
            int32_t g = imageWidth(images ? static_cast<javax_microedition_lcdui_Image*>(images->get(0)) : nullptr)
                + imageWidth(uiImage(5)) + c + a;
            if (y > upArrowY - (g - 1) / 2 && y < upArrowY + g - 1 && selectedRow > 0)
                return kUp;
            if (y > downArrowY - (g - 1) / 2 && y < downArrowY + g - 1 && selectedRow < itemCount - 1)
                return kDown;
        }
    } else if (boxShown && x > boxX && x < boxX + boxWidth && y > boxY && y < boxY + boxHeight) {
        return kSelectBox;
    }
    int32_t aw = imageWidth(uiImage(7));
    int32_t ah = imageHeight(uiImage(7));
    if (h / 2 - ah < y && y < h / 2 - ah + 2 * ah) {
        if (x < 2 * aw)
            return kLeft;
        if (w - 2 * aw < x && x < w + aw)
            return kRight;
    }
    if (!listenerMode) {
        int32_t kw = imageWidth(uiImage(13));
        int32_t kh = imageHeight(uiImage(13));
        if (h - 2 * kh <= y && y <= h) {
            if (softKeyMarginLeft <= x && x <= softKeyMarginLeft + 2 * kw)
                return kNone;
            if (w - 2 * kw - softKeyMarginRight <= x && x <= w - softKeyMarginRight)
                return kBack;
        }
    }
    return kNone;
}

void Bazaro::touchPressed(int32_t a)
{
    if (a == kNone)
        return;
    if (listPage)
        pressedRow = selectedRow;
    pressedAction = a;
}

void Bazaro::touchDragged()
{
    action = 0;
    pressedAction = 0;
    dragFlag = false;
}

void Bazaro::touchReleased(int32_t a)
{
    if (a != kNone) {
        actionInjected = true;
        action = a;
        pressFlag = false;
    }
    pressedAction = 0;
    dragFlag = false;
}

int32_t Bazaro::pointerPressed(int32_t x, int32_t y)
{
    int32_t a = actionAtPoint(x, y);
    touchPressed(a);
    return a;
}

int32_t Bazaro::pointerDragged(int32_t x, int32_t y)
{
    touchDragged();
    return pointerPressed(x, y);
}

int32_t Bazaro::pointerReleased(int32_t x, int32_t y)
{
    int32_t a = actionAtPoint(x, y);
    touchReleased(a);
    return a;
}
