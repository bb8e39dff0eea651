/*
 * Loading the link library at run time (LoadLibraryA, GetProcAddress,
 * FreeLibrary). Used by hosts, never by the library itself; the static
 * library orvel_library_loader (platform/) implements it for this system.
 */
#ifndef ORVEL_LIBRARY_LOADER_H
#define ORVEL_LIBRARY_LOADER_H

#ifdef __cplusplus
extern "C" {
#endif

/* A loaded library, or NULL when it could not be loaded. */
void* PlatLoadLibrary(const char* path);
/* An exported symbol, or NULL. */
void* PlatGetProcAddress(void* library, const char* name);
/* Unloads; nonzero on success. */
int PlatFreeLibrary(void* library);
/* Why the last load or look-up failed (never NULL). */
const char* PlatLibraryError(void);

#ifdef __cplusplus
}
#endif

#endif
