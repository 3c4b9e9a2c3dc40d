#!/usr/bin/env bash
# Game states are GameState::kState... and rider states cEntity::kRider...; a number in their
# place hides which state is meant. Prints every place in game/ and tests/ that still spells a
# game state or a rider state as a number, and fails when there is one:
#   - a setState / setStateWithReturn called with a number;
#   - gameState, previousState, returnState or pauseReturnState compared with a number, or set
#     to one (-1, "no state yet", is allowed as a start value);
#   - a case label that is a number in the state machine's and the rider states' switches;
#   - a rider's state compared with a number, or expected to be one.
# Run from anywhere: scripts/bare-states.sh [repository root]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

num='-?[0-9]+\b'
patterns=(
    # setState(5), setState(5, -1), setStateWithReturn(8, 13), setStateWithReturn(kState..., 13)
    "setState(WithReturn)?\(\s*$num"
    "setStateWithReturn\([^,()]+,\s*$num"
    # gameState == 60, previousState < 52, returnState != 42, c.returnState, 42 == gameState
    "(gameState|previousState|returnState|pauseReturnState)(\(\))?\s*(==|!=|<=|>=|<|>)\s*$num"
    "\b$num\s*(==|!=|<=|>=|<|>)\s*(GameState::)?(gameState|previousState|returnState|pauseReturnState)\b"
    # gameState = 60 (a start value of -1 is "none")
    "(gameState|previousState|returnState|pauseReturnState)\s*=\s*[0-9]+\b"
    # EXPECT_EQ(GameState::gameState, 53), EXPECT_EQ(p->state, 16)
    "EXPECT_(EQ|NE)\((GameState::)?(gameState|previousState|returnState|pauseReturnState)(\.get\(\))?,\s*$num"
    "(EXPECT|ASSERT)_(EQ|NE)\([a-z]+->state,\s*$num"
    # a rider's state compared with a number
    "(->|\.)state\s*(==|!=|<=|>=|<|>)\s*$num"
)

hits=$(
    for p in "${patterns[@]}"; do
        grep -rnE "$p" game tests --include='*.cpp' --include='*.h'
    done
    # Case labels that are numbers in the switches over states.
    for f in game/machine/StateMachine.cpp game/race/RiderStates.cpp; do
        awk -v f="$f" '/switch \((state|s)\)/ { on = 1; depth = 0 }
            on { n = gsub(/\{/, "{"); m = gsub(/\}/, "}"); depth += n - m
                 if ($0 ~ /case -?[0-9]+:/) print f ":" FNR ":" $0
                 if (depth <= 0 && (n || m)) on = 0 }' "$f"
    done
    awk '/void RaceStates::runRaceState/ { on = 1 } on && /case -?[0-9]+:/ { print FILENAME ":" FNR ":" $0 }
         on && /^}/ { on = 0 }' game/machine/RaceStates.cpp
)
# Not game or rider states: the LZMA decoder's, the promotion screen's, the sound players' and the
# timers' own state numbers.
hits=$(printf '%s\n' "$hits" | grep -vE '^(game/base/LzmaDecoder|game/frontend/promo/|tests/sound/|tests/classlib/|tests/game/promo/)' \
    | sort -t: -k1,1 -k2,2n -u | sed '/^$/d')
if [ -n "$hits" ]; then
    printf '%s\n' "$hits"
    exit 1
fi
echo "no bare game or rider state numbers"
