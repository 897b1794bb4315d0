// Every text the program shows in a message box, and the boxes' caption.
// They are the program's own texts and users know them by heart: spelling
// slips, doubled and trailing blanks included ("Uable to Open File "). Do
// not correct them. The help's page of messages shows each one exactly; its
// test reads them from this file.
#pragma once

const char kCaption[] = "Kelvaro Salvadoc";

// Add File, Remove Selected and Remove All in stage 0.
const char kAlreadyAdded[] = "This file has already been added      ";
const char kNothingToRemove[] = "No file(s) in the list to remove";
const char kTickToRemove[] = "Please select a file to remove";
const char kConfirmRemove[] = "Do you want to remove the selected\nfiles from the list";
const char kNothingToDelete[] = "There is no files in the list to delete";

// Commands refused in a stage that does not allow them.
const char kCannotAddRepaired[] = "File(s) can not be added to repaired file(s) list";
const char kCannotAddSaved[] = "File(s) can not be  added to Saved file(s) list ";
const char kCannotRemoveRepaired[] = "File(s) can not be  removed from repaired file(s) list ";
const char kCannotRemoveSaved[] = "File(s) can not be  removed from Saved file(s) list ";
const char kCannotDelete[] = "You Cannot DeleteFile Form Save or Saved List";
const char kBusy[] = "Repair or Save is in progress. Please wait for it to end";
const char kSaveFirst[] =
    "Please save the repaired file\nor press previous button to add \nmore files and the press repair";
const char kFinishFirst[] = "Please press finish to start again";
const char kRepairFirst[] = "Please repair the file(s) first, then save the repaired file(s)";

// The guards of Next: a batch needs rows, and ticked ones. The save's guard
// asks for files "to repair" too.
const char kAddToRepair[] = "Add file(s) in the list to repair";
const char kTickToRepair[] = "Select file(s) in the list to repair";
const char kSavedListEmpty[] = "Saved List is empty ";

// The batches.
const char kRepairNotStarted[] = "Unable to start the repair. No file was repaired; press Previous to try again.";
const char kSaveNotStarted[] = "Unable to start the save. No file was saved; press Previous to try again.";
const char kRepairCompleted[] = "Salvadoc process Completed !!!";
// The end of a save batch in which no file was saved, followed by the save
// folder.
const char kNothingSaved[] = "No file was saved in ";

// The repair job's item failures.
const char kCannotOpen[] = "Uable to Open File ";
const char kCannotLoad[] = "Uable to Load File in memory";
const char kPathTooLong[] = "Unable to copy the file: its path in the temporary folder would be too long";
const char kCannotRepair[] = "Unable to repair the file: reading or writing the copy failed";
const char kOutOfMemory[] = "Unable to repair the file: there is not enough memory for it";

// The save job's questions and failures.
const char kOverwrite[] = "A file with the same name already exist \nOverwrite existing file";
const char kCannotSave[] = "Uable to Save File, Either the file already exit,\nor it is used by some other program";
