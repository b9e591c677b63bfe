#pragma once
// The sounds the code plays, by their position in Data/Sounds/sounds.xml.
// The order of that file is a contract with these numbers: a sound that fails
// to load moves every later one down by one.

inline constexpr int SND_MENU_MUSIC = 0;          // looped from the main menu to the map and back
inline constexpr int SND_LEVEL_MUSIC = 1;         // looped during a level, faded out when it ends
inline constexpr int SND_LEVEL_WON = 2;
inline constexpr int SND_LEVEL_FAILED = 3;        // also a level that ran out of moves
inline constexpr int SND_CASCADE = 4;             // each cascade step, pitched up by the cascade count
inline constexpr int SND_SLOT_CHARGED = 5;        // a power-up slot is full; the bonus flight arrives
inline constexpr int SND_BLAST = 6;               // the 3 by 3 block, combos, the area booster
inline constexpr int SND_COMBO_BIG = 7;           // the largest two-power combos
inline constexpr int SND_PLUS_BLAST = 8;
inline constexpr int SND_BOOSTER_USED = 9;
inline constexpr int SND_PRAISE = 10;             // the praise banner
inline constexpr int SND_CLICK = 11;              // buttons, controls, map nodes, tutorial boxes
inline constexpr int SND_STAR_REACHED = 12;       // the score passes a star threshold
inline constexpr int SND_PROGRESS = 13;           // task progress, collectables leaving, tutorial steps
inline constexpr int SND_LINE_BLAST = 14;         // line and diagonal powers
inline constexpr int SND_DOUBLE_COLOUR_BOMB = 15;
inline constexpr int SND_COLOUR_BOMB = 16;
inline constexpr int SND_BOOSTER_POWER = 17;      // a booster effect puts a line power on a token
inline constexpr int SND_BOOSTER_HIT = 18;        // the single-cell booster strikes
inline constexpr int SND_SHUFFLE = 19;            // the shuffle booster
inline constexpr int SND_COVER = 20;              // a cover grows over a token (not restarted while playing)
inline constexpr int SND_POWER_CREATED = 21;
inline constexpr int SND_TILE_LAYER = 22;         // a tile layer goes (not restarted while playing)
inline constexpr int SND_TOKEN_LANDED = 23;
inline constexpr int SND_SWAP = 24;             // a swap, a combo swap
inline constexpr int SND_LOCK_BROKEN = 25;        // broken locks and the first obstacle kinds
inline constexpr int SND_OBSTACLE_STAGE = 26;
inline constexpr int SND_OBSTACLE_BURST = 27;

inline constexpr int SND_COUNT = 28;

// CSoundManager::Play flags.
inline constexpr int SND_FLAG_LOOP = 1;

// Sound groups of sounds.xml, set from the game settings.
inline constexpr char SND_GROUP_SOUNDS[] = "sounds";
inline constexpr char SND_GROUP_MUSIC[] = "music";
