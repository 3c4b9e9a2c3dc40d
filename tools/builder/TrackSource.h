#pragma once
// The readable source of one track (content/tracks/*.track): the scene header by field, the
// sprite-use list, the element templates record by record, the surface types, the scenery rows
// and the routes segment by segment, read into a TrackEntry (TrackModel.h). One item per line;
// a word starting with '#' starts a comment unless it is a colour, #RRGGBB. Numbers are decimal
// (a leading '-' allowed) or hexadecimal (0x...).
//
// Header fields (each once at most, anywhere outside a template or route):
//   sceneParam1 N | headerByte2 N | headerByte3 N | backgroundScrollBase N | headingDivisor N
//   backgroundScrollRange N | backgroundHeadingFactor N | headerValue N | borderWidth N
//   skyColour C | skyColour2 C | trackTintColour C | trackTintColour2 C | sceneColour3 C .. sceneColour9 C
//   layer K C FLAG          layer row K (0..2): colour and flag byte
//   textureParams D P9 P10  trackSceneParams[8..10]; D is the texture depth divisor
//   flagA 0|1 | bandCount N | bandMask N | flagB N
// Lists:
//   sprites ID...           track-object sprites the track uses (adds to the list)
//   slots S                 the template slot count
//   template SLOT [lettered]
//                           starts a template; record lines follow. lettered: its art carries
//                           letters, so it is never drawn mirrored: where a model of it is
//                           mirrored ("model ... mirror", a mirrored route) it stands at the
//                           other side, drawn as it is
//     colour C0 C1 C2 C3      type 0, one colour per lighting variant
//     box X Y W H             type 1           hitbox X Y W H     type 11 (flags the template)
//     triangle V*10           type 2           line V*4           type 3
//     frames N MODE           type 8: the frame count of the records after it
//     frame-triangles V*6N    type 4           frame-colours C*N  type 5
//     anim6 V*4 | anim7 V*4   types 6 and 7    record9 V | collision V   types 9 and 10
//     sprite ID               type 12          record13 V*5       type 13
//     wall V*9 | floor V*9    types 14 and 15  frame-quads V*8N   type 16
//     record T V...           any type, values as the type's layout takes them
//   surface SIDE0 SIDE1 KIND C0 C1   a surface type (numbered from 0 in order)
//   scenery SPRITE A B               a scenery row
//   route-count N                    the route count byte (default: the number of routes)
// Routes (numbered from 0 in order):
//   route                   starts a route; the lines below follow it
//   route like K [mirror]   starts a route as a copy of route K, mirrored left to right
//   pair KEY VALUE          a value pair
//   segments COUNT [curve C] [slope S] [width W] [flag F] [surface T] [kind K]
//                           COUNT segments of that shape; width carries over from the line
//                           before (20 at first), the others default to 0; kind is the 3-bit
//                           kind code of the flag word
//   label NAME              NAME is the number of the next segment
//   model SEG TEMPLATE LATERAL [mirror]
//                           mirror draws the model mirrored about the track's centre line, its
//                           lateral position too: "model 5 2 -300 mirror" stands at +300
//   ramp SEG TEMPLATE VALUE LEFT RIGHT A B HIGH LOW
//   rail SEG TEMPLATE VALUE LEFT RIGHT
//   element SEG TYPE VALUE [LEFT RIGHT [A B HIGH LOW]]
//   object SEG PLACEMENT [mirror]   a placed object (kind 0x1000); mirror draws it mirrored
//   pickup SEG PLACEMENT            a pickup (kind 0x4000): starts a track object
//   zone FIRST LAST PERIOD LEFT RIGHT [mirror-left] [mirror-right]
//                           an edge zone of this route: models LEFT and RIGHT (template ids, or
//                           none) beside the track every PERIOD segments from FIRST to LAST
//   fork F0 F1 F2 F3 | join J0 J1 J2 J3
// SEG, FIRST, LAST and the fork and join numbers are a number, a label, or label+N / label-N.
// A route made "like" another takes its elements but not its zones: give them again.
// Race tables (anywhere outside a template; any of them gives the entry the race-tables section,
// TrackWriter.h):
//   object-kind WIDTH EFFECT HEIGHT SPRITE [hit SLOT ANIM] [params V...]
//                           an object kind (numbered from 0 in order): collision width (0 none),
//                           effect (0 push aside and drawn upright, 1 quarter speed, 2 halve
//                           speed, 3 kick; 1..3 lie on the snow), drawing height, the track-object
//                           sprite drawn for it (or none), the sprite slot and animation of its
//                           hit effect, parameters (a pickup gives the second to a track object)
//   placement X KIND        a placement (numbered from 0 in order): lateral position and kind
//   object-zoom N | fog-start DEPTH|none | drift-grip PERCENT
//   block-style TEXTURE #WALL [top #COLOUR]
//                           a block style (numbered from 0; the style of a 0xB000 element is the
//                           low byte of its type word): the track-object sprite textured on the
//                           top, or a flat top colour, and the wall colour

#include "tools/formats/Issue.h"
#include "tools/formats/TrackModel.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tools {

// Nothing is returned when there are findings (appended to issues).
std::optional<TrackEntry> parseTrackSource(std::string_view text, const std::string& source, Issues& issues);

// Template slots whose art carries letters (template SLOT lettered).
using LetteredTemplates = std::set<uint16_t>;

// Route `route` mirrored left to right: curves negated, ramp and rail edges negated, the mirror
// flag of every model flipped (which moves it to the other side) except on a lettered template's
// model, which is moved by its lateral position instead and keeps its flag, the branches of every
// fork swapped.
TrackRoute mirroredRoute(const TrackRoute& route, const LetteredTemplates& lettered = {});

}
