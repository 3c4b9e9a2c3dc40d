#pragma once
// Figure art: a sprite of many poses of one jointed figure (the race rider and its shadow), made
// from a table of pose parameters instead of one drawing per frame. The figure stands on a
// snowboard in its own frame of reference (x toward the toes, y up, z toward the nose, units of
// one sprite pixel); each pose bends and turns it, the whole is seen from behind and above, and
// every body part is drawn as SVG (limbs as round-capped strokes, far parts first, each with a
// dark outline) and rendered with librsvg without antialiasing at a few times the size, then
// reduced to sprite pixels by the most frequent colour of each block. Every pixel is thus one of
// the palette's colours exactly, so palette indexes keep their meaning: the colour parts the game
// recolours by index are the body parts drawn in them.
//
// The source, content/art/*.figure, one item per line ('#' starts a comment):
//
//   canvas    W H                  the drawing area of one frame, in sprite pixels (<= 200 x 200)
//   origin    X Y                  the canvas point under the board's centre: every frame's origin
//   view      YAW PITCH            the camera's turn about the vertical axis and its look down (degrees)
//   supersample N                  render at N times the size (1..8) before the reduction
//   style     figure|shadow        shadow: only the board and a body patch, flat on the snow, in
//                                  colour "shadow"
//   colour    I RRGGBB NAME        palette index I is RRGGBB; NAME is what is drawn in it (below)
//   transparent I                  palette index I is the transparent colour
//   palettes  N                    copies of the palette (the game recolours some of them)
//   pose      NAME [like=OTHER] KEY=VALUE ...    a named pose (unset keys from OTHER, else defaults)
//   frame     N POSE [KEY=VALUE ...]              frame N: the pose with changes
//   frames    A..B POSE [KEY=V ...] [KEY=FROM:TO ...]  frames A to B, values stepped evenly
//   anim      N TICKS FRAMES ...   animation N: frames shown TICKS ticks (66 ms) each; FRAMES are
//                                  numbers, ranges "A..B" and repeats "F*K"
//
// Frames and animations are numbered from 0 in order. Pose keys (angles in degrees):
//   crouch   0 straight legs .. 1 deep crouch      bend    the upper body's lean toward the toes
//   twist    the shoulders' turn toward the nose   look    the head's further turn toward the nose
//   yaw      a spin about the vertical through the hips     flip  a turn about the left-right axis
//            through the hips (positive: head toward the nose)  tumble  a turn about the travel
//            axis through the hips (positive: head toward the toes)
//   heading  the board's turn on the snow          roll    the lean about the travel axis, at the
//            board (positive: toward the toes)                 lift   pixels up
//   front, back   where the front and back hands go: x,y,z from the hips, or a point of the board
//            (nose, tail, toe, heel, toe-front, toe-back, heel-front, heel-back, snow-toe, snow-heel)
//   size     the whole figure's scale (1)         mirror   1: the frame is drawn mirrored left to right
//   turn     added to the camera's turn: a half spin ends as the mirror picture of its start when
//            the camera turns by twice the view's turn with it
//
// Colour names: jacket, stripe, board-top, board-mid, board-base, glove, glove-far, goggle-lens,
// goggle-glint, goggle-frame, goggle-strap, trousers, trousers-far, trousers-shade, helmet,
// helmet-light, helmet-shade, helmet-rim, skin, boot, binding, outline, shadow. Colours without a
// name are kept in the palette for the game's recolouring (every index of a colour part).

#include "tools/formats/Issue.h"
#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tools {

std::optional<sprite::Sprite> buildFigureArt(std::string_view source, const std::filesystem::path& sourcePath, Issues& issues);
std::optional<std::vector<uint8_t>> buildFigureArtBytes(const std::filesystem::path& sourcePath, Issues& issues);

}
