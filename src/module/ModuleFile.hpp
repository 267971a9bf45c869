// Whether the module's file is whole, checked before the loader maps it: a file shorter than the
// segments it maps would end the process at the first touch of a missing page, with no message.
#pragma once

#include <string>

namespace kestov {

// Reads the ELF header and program headers of the file at `path` (a shared object of this
// machine's word size and byte order) and checks that the file holds the program headers, every
// loadable segment's bytes (p_offset + p_filesz) and the section headers, if any. Returns an
// empty string when it does, or when the file cannot be opened (the loader then says why);
// otherwise the reason, to follow "the module's file ... :" in a message.
std::string ModuleFileProblem(const std::string& path);

}  // namespace kestov
