/*
 * Defines the one program-wide reference through which play reaches the level screen.
 */
#include "gameplay/level_screen.h"

engine::Ref<LevelScreen> LevelScreen::current;
