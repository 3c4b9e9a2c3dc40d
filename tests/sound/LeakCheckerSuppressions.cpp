// The Ogg decoder library loses a few bytes on one kind of damaged stream: a chained stream whose
// second link breaks off inside its headers (the list of that link's serial numbers is not freed
// on its error path, inside the library). The damaged-stream test feeds it such a stream on
// purpose, so the leak checker of the sanitizer build passes over what that library allocates;
// every other leak still fails the run.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisidec.so\n";
}
