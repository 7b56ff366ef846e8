// The game's files as the workbench loads and saves them: "L" and "\" of the world and of the
// active player's map, each load one step of the history; the question before a save would
// replace a file that was never read; the first choice of a player, which loads its map; the
// window title that says what is unsaved; and the recovery copies kept when the program must
// end without asking.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editing/history.h"
#include "world/spielfeld.h"

namespace sl {

// "L" with the player view off: the Master and the players together, or neither.
void LoadWorldStep(World& world, History& history);
// "L" in the player view: the player's own map.
void LoadPlayerMapStep(World& world, History& history, Spieler& spieler);
// "\" with the player view off: both files; first asks when the world in memory was not read
// from this folder in this run while a map file is there.
void SaveWorldAsked(World& world, History& history);
// "\" in the player view: the player's map file, asking as above.
void SavePlayerMapAsked(World& world, History& history, Spieler& spieler);

// The map of a player chosen for the first time: a fresh one, filled from the player's map
// file when there is one. Gives what line 7 is to say of it ("Nordmark.dat geladen"), "" for
// a fresh map; a file that cannot be read is said at once, and waits.
std::string GiveFirstMap(World& world, History& history, Spieler& spieler);

// The window title: the game folder, the turn being worked on once a turn is closed, the map on
// screen with the active player, and what is unsaved ("spielleiter – spiel – Zug 12 – Karte:
// Nordmark (Anna) – nicht gespeichert: Welt, Nordmark"); set again only when it changes.
std::string TitleText(const World& world, const History& history, MapRef shown);
void ShowUnsavedInTitle(const World& world, const History& history, MapRef shown);

// "Z": closes the current turn (turns/turns.h) after the question on line 7, "J" closes it;
// refused while anything is unsaved, while another process holds the game folder, and in a
// folder without a game. Gives what line 7 is to say then.
std::string CloseTurnAsked(const World& world, const History& history);

// What is unsaved, written into the recovery folder: QAMObjek.dat with QAMSpiel.dat for the
// world, <Reich>.dat for each player's map. The game's own files are never touched. Gives the
// names of what was written; what could not be written is said on standard error.
std::vector<std::string> WriteRecoveryCopies(const World& world, const History& history);
// At start: says on line 7 which recovery copies there are and takes them back on "J", as
// steps of the history; they stay unsaved (and in the folder) until saved.
void OfferRecoveryCopies(World& world, History& history);

}  // namespace sl
