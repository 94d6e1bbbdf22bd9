// Where the trace files of a document that has no file yet are written:
// the program's data folder, never the folder the program happened to be
// started in.
#pragma once

#include <string>

// <data home>/Local AppWizard-Generated Applications/Quillwatch/ (with the
// final slash), the data home being $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share; the folder is created when missing. Empty
// when no data home is known or the folder cannot be created.
std::string UntitledDocumentFolder();
