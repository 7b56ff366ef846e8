// The workbench's journal: every step of the game master, and every note that the steps after
// it need (a player chosen, a player's first map, a file saved or loaded), appended to this
// session's file in Journal/ and on the disk before the next key is read; at the start the
// unsaved work of a session that ended without a save is offered again and replayed step by
// step, as undoable steps.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editing/history.h"
#include "world/spielfeld.h"

namespace sl {

// Opens this session's file in the game folder's Journal/ and lets the history tell it every
// step. A workbench locked out of its folder journals into a file of its own as well. When the
// file cannot be written, line 7 says why and the title keeps saying it; every later note
// tries again, with what could not be written first.
void StartJournal(const World& world, History& history);
// Ends the journal of this session (the history tells it nothing more).
void StopJournal(History& history);
// The end the game master asked for: a session with nothing unsaved removes its file (and an
// empty Journal/), one ended without a save after the question is marked discarded, so that
// it is listed but not offered; then the journal stops.
void EndJournal(const World& world, History& history);

// At the start: the newest session of an ended workbench with unsaved work, offered on line 7
// ("Ungespeicherte Arbeit vom 24.12. 18:40, 37 Schritte: zurückholen mit J"); J or j replays
// it into this session, any other key leaves it where it is, to be offered again. The replay
// goes into this session's file beside its name, which it takes once every step is in: a
// replay cut short is no session, and the one it replayed is offered again, whole.
void OfferUnsavedWork(World& world, History& history);

// Before a load of the world's files of these stamps (SourceOfLoad): when an ended session
// made them, its steps since its last load of the world are replayed into the history, to be
// taken back, and the unsaved steps it left after its last save are offered on line 7 first
// (as at the start). True when that gave the world the files hold; false when there is no such
// session or its replay went otherwise (taken back again): then the files are loaded as ever.
bool ContinueEarlierSession(World& world, History& history, const std::string& source);

// The source of a load from these files (paths in the game folder): their stamps, which the
// journal notes before the load's step, so that a replay reads the very same bytes again.
// Empty while no journal is kept.
std::string SourceOfLoad(const std::vector<std::string>& paths);

// The notes of what changes no file but what the steps after it find. A player chosen in place
// of one in no list may leave nothing unsaved: the mark that says so follows.
void JournalChosen(const World& world, const History& history);
// A player's first map: from the file of these stamps (SourceOfLoad), or fresh without any.
void JournalMapGiven(const World& world, const History& history, const Spieler& spieler,
                     const std::string& source);
// A file of the game holds what is in memory: file none for the Master with the players, else
// the player's map; stamps are those of the files written or read (SourceOfLoad).
void JournalFileSaved(const World& world, const History& history, const Spieler* file,
                      const std::string& stamps);

// "" while every note is on the disk; else what keeps the journal from writing (code page 437),
// for line 7 and the title ("Journal gestört: Platte voll").
std::string JournalTrouble();
// The warning said on line 7 when the journal stopped being written, once, if that happened
// since the last call; else "". A command that said something after it says it again, so
// that its own word does not hide the warning.
std::string TakeJournalWarning();
// Whether notes are waiting that could not be written yet (or are in a file that could not
// take its session's name), and how many are waiting.
bool JournalBehind();
std::size_t JournalWaiting();
// The file this session writes (UTF-8); empty before it is opened.
std::string JournalPath();

}  // namespace sl
