#pragma once
// Groups of string constants whose texts the content lint constrains together (resource names,
// record-store names, app.jad keys). The numbers come from runtime/StringConstants.h; what each
// text is for is noted there and beside the text in content/constants.tsv.

#include "runtime/StringConstants.h"

#include <array>
#include <cstdint>

namespace tools::roles {

namespace sc = tolv::sc;

// Resource packs the game loads: start-up tables, texts, sounds, rider parameters, tracks,
// sprites, fonts and track-object sprites. Each may have sub-packs named pack + separator + i.
inline constexpr std::array<int32_t, 8> kPackNames = { sc::kStartupPack, sc::kTextPack,   sc::kSoundPack, sc::kRiderPack,
                                                       sc::kTrackPack,   sc::kSpritePack, sc::kFontPack,  sc::kTrackObjectPack };
// Other archive resources: the media-type string table and the promotion screen's file.
inline constexpr std::array<int32_t, 2> kResourceNames = { sc::kMediaTypeTable, sc::kPromotionFile };
// Record stores: the save store and the store the save code probes.
inline constexpr std::array<int32_t, 2> kStoreNames = { sc::kSaveStoreName, sc::kPromoStoreName };
// The pieces of every record-store file name: path separator, file prefix, extension, record
// separator.
inline constexpr std::array<int32_t, 4> kStorePathPieces = { sc::kStorePathSeparator, sc::kStoreFilePrefix, sc::kStoreFileExtension,
                                                             sc::kStoreRecordSeparator };

// app.jad keys the game reads: the version shown in the credits and the promotion screen's keys
// (catalogue templates, link template, game-entry templates, catalogue link, featured text, list
// A, list B, direct link).
inline constexpr std::array<int32_t, 9> kPropertyKeys = { sc::kVersionKey,           sc::kPromoCatalogueKey,    sc::kPromoLinkTemplateKey,
                                                          sc::kPromoGamesKey,        sc::kPromoCatalogueUrlKey, sc::kPromoFeaturedTextKey,
                                                          sc::kPromoListAKey,        sc::kPromoListBKey,        sc::kPromoDirectUrlKey };
// Keys whose whole value is a link handed to the browser.
inline constexpr std::array<int32_t, 2> kLinkKeys = { sc::kPromoCatalogueUrlKey, sc::kPromoDirectUrlKey };

// The MIDlet class the descriptor must name.
inline constexpr const char* kMidletClass = "Quorvex";

}
