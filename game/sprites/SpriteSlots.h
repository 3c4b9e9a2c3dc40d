#pragma once
// The slots of the sprite table (LifecycleStatics::sprites) that the screens draw from, named by
// what each sprite holds (game/sprites/SpriteSlotNeeds.h describes what is read of each).

#include <cstdint>

enum SpriteSlot : int32_t {
    kLogoSprite = 0,          // the start-up logo
    kBarSprite = 1,           // the loading bar
    kOverlaySprite = 3,       // the main menu's overlay
    kBackgroundSprite = 4,    // the menu backgrounds
    kIconSprite = 5,          // the menus' icons, stamps and marks, and their animations
    kButtonSprite = 7,        // buttons, the icons drawn inside text, the touch controls
    kCategorySprite = 8,      // the choice categories, plain and selected
    kItemSprite = 9,          // the choice picture
    kMapSprite = 10,          // the track map
    kBannerSprite = 11,       // the track banners and the quick race's overlays
    kMarkerSprite = 12,       // the track markers
    kArrowSprite = 13,        // arrows, the padlock, the unlock animation, the map highlights
    kGlowSprite = 14,         // the map's glow
    kEventSprite = 15,        // the event icons and markers
    kRiderPreviewSprite = 18, // the rider shown in the choice screen
};
