/*
 * Registers class info for File and WriteableFile and defines their destructors.
 */
#include "resources/File.h"

namespace engine {

ZV_DEFINE_CLASS(File, class_base, "File")

File::~File() = default;

ZV_DEFINE_CLASS(WriteableFile, File, "WriteableFile")

WriteableFile::~WriteableFile() = default;

} // namespace engine
