/* What the C host tests share: loading libzol.so with dlopen and looking up
   its 34 functions as any host program does, a check that counts failures,
   and the library's messages (stderr, with ZOL_ECHO_DIALOGS set) read back
   from a file. Written in C99 against zolapi.h alone. */
#ifndef ZOL_HOST_COMMON_H
#define ZOL_HOST_COMMON_H

#include <stdio.h>

#include "../../include/zolapi.h"

#define ZOL_HOST_FUNCTIONS(X)                                                                      \
  X(About)                                                                                         \
  X(CloseModel)                                                                                    \
  X(ModelLoaded)                                                                                   \
  X(LoadModel)                                                                                     \
  X(LoadModelAnsi)                                                                                 \
  X(SaveModel)                                                                                     \
  X(EditTransControl)                                                                              \
  X(EditIterControl)                                                                               \
  X(SetTransientTimes)                                                                             \
  X(RunModel)                                                                                      \
  X(ShowHideModel)                                                                                 \
  X(FreeAll)                                                                                       \
  X(GetInputDataListSize)                                                                          \
  X(GetOutputDataListSize)                                                                         \
  X(GetInputDataList)                                                                              \
  X(GetOutputDataList)                                                                             \
  X(SetInputControlParameterByIndex)                                                               \
  X(GetInputControlParameterByIndex)                                                               \
  X(InitTransient)                                                                                 \
  X(RunTransientStep)                                                                              \
  X(CalculateDesignPoint)                                                                          \
  X(CalculateSteadyStatePoint)                                                                     \
  X(InitializeModel)                                                                               \
  X(ResetODinputtoDP)                                                                              \
  X(GetInputControlParameterArraySize)                                                             \
  X(GetOutputDataParameterArraySize)                                                               \
  X(SetInputControlArray)                                                                          \
  X(GetOutputDataArray)                                                                            \
  X(GetOutputDataParameterValueByIndex)                                                            \
  X(ConfigureModel)                                                                                \
  X(ProgramInfo)                                                                                   \
  X(ShowConvergenceMonitor)                                                                        \
  X(GetStStTableSize)                                                                              \
  X(GetStStTable)

/* A dynamic array of n doubles as a host runtime lays it out: the header,
   then the values. */
#define DYNARRAY(name, n)                                                                          \
  double name##_block[(sizeof(ZOLDynArrayHeader) + (n) * sizeof(double)) / sizeof(double) + 1];    \
  ZOLDynArrayHeader* name##_header = (ZOLDynArrayHeader*)name##_block;                             \
  double* name = ZOL_DYNARRAY_DATA(name##_block)

/* The library's functions, called as zol.Name(...). */
#define ZOL_HOST_MEMBER(name) name##_fn name;
typedef struct ZOLHost {
  ZOL_HOST_FUNCTIONS(ZOL_HOST_MEMBER)
} ZOLHost;
#undef ZOL_HOST_MEMBER
extern ZOLHost zol;

extern int failures;
#define CHECK(cond)                                                                                \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      printf("FAILED line %d: %s\n", __LINE__, #cond);                                             \
      ++failures;                                                                                  \
    }                                                                                              \
  } while (0)

/* Loads the library at Path and looks up every function; 0 after a line on
   stdout when either fails. With CaptureMessages the library's messages are
   echoed (ZOL_ECHO_DIALOGS) into a file that Said reads. */
int HostOpen(const char* Path, int CaptureMessages);
/* Unloads the library (checked), prints the captured messages when a check
   failed, then "N failed checks"; the exit status for main. */
int HostClose(void);

/* Writes the file To: the file From with every occurrence of Old replaced by
   New (Old NULL: a plain copy); 0 after a line on stdout when From cannot be
   read, Old does not occur in it or To cannot be written. */
int WriteVariant(const char* From, const char* To, const char* Old, const char* New);
/* Writes Text to the file To; 0 after a line on stdout when it cannot. */
int WriteTextFile(const char* To, const char* Text);

/* The UTF-16 form of an ASCII file name, for LoadModel (one buffer, reused
   by the next call). */
const ZOL_CHAR16* Utf16(const char* Name);

/* The selected output rows of the loaded model, names and values. */
enum { HostMaxOutputs = 128, HostMaxName = 64 };
typedef struct HostOutputs {
  int Count;
  char Names[HostMaxOutputs][HostMaxName];
  double Values[HostMaxOutputs];
} HostOutputs;
/* Reads them (checked: at least one, all within the sizes above). */
void ReadHostOutputs(HostOutputs* O);
/* The value of the output Name; NaN when there is none. */
double HostOutput(const HostOutputs* O, const char* Name);

/* Forgets the messages so far: Said counts from here. */
void Mark(void);
/* How often Text occurs in the messages since the last Mark. */
int Said(const char* Text);

#endif
