/*
 * Fixes the number under which each kind of undoable command is labelled, the value a HistoryStep
 * carries in its label field. The numbers are written out instead of counted up because each has
 * to match an entry of the catalog, so adding or reordering lines here must leave the existing
 * values alone.
 */
#pragma once

namespace trelvo {

// The labels of the project history's steps (catalog numbers), named after
// the command a step undoes.
inline constexpr int kLabelDeleteSequences = 382;
inline constexpr int kLabelMoveSequences = 383;
inline constexpr int kLabelAddTrack = 384;
inline constexpr int kLabelPasteSequences = 385;
inline constexpr int kLabelSplitSequences = 386;
inline constexpr int kLabelSubdivideSequence = 387;
inline constexpr int kLabelMergeSequences = 388;
inline constexpr int kLabelAliasToReal = 389;
inline constexpr int kLabelQuantizeSequences = 390;
inline constexpr int kLabelResizeSequences = 391;
inline constexpr int kLabelAliasSequences = 392;
inline constexpr int kLabelCopySequences = 393;
inline constexpr int kLabelNewSequence = 394;
inline constexpr int kLabelDuplicateTrack = 395;
inline constexpr int kLabelDeleteTrack = 396;
inline constexpr int kLabelMoveTrack = 397;
inline constexpr int kLabelChangeTrack = 398;
// One label serves the whole command, whereas locking and unlocking a SysEx group have one each,
// 419 and 420.
inline constexpr int kLabelMuteTracks = 399;
inline constexpr int kLabelEditMarkers = 400;
inline constexpr int kLabelChangeSong = 401;
inline constexpr int kLabelChangeLoop = 402;
inline constexpr int kLabelEditAutomation = 403;
inline constexpr int kLabelChangeMixer = 404;
inline constexpr int kLabelEditNotes = 405;
inline constexpr int kLabelChangeSequence = 406;
inline constexpr int kLabelProjectSettings = 407;
inline constexpr int kLabelRecord = 408;
inline constexpr int kLabelSetLoopAroundSequences = 409;
// The values run without a gap from 382 to 409 and go on at 414, so 410 to 413 are not labels in
// this list and a value can't be derived from a line's place.
inline constexpr int kLabelChangeTransformers = 414;
inline constexpr int kLabelAddSysExGroup = 415;
inline constexpr int kLabelDeleteSysExGroup = 416;
inline constexpr int kLabelRenameSysExGroup = 417;
inline constexpr int kLabelChangeSysExPort = 418;
inline constexpr int kLabelLockSysExGroup = 419;
inline constexpr int kLabelUnlockSysExGroup = 420;
inline constexpr int kLabelRenameSysExMessages = 421;
inline constexpr int kLabelDeleteSysExMessages = 422;
inline constexpr int kLabelLoadSysExFile = 423;
inline constexpr int kLabelReceiveSysEx = 424;

}  // namespace trelvo
