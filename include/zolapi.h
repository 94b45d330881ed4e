/* zolapi.h: the functions that libzol.so exports to host programs.

   A host loads one project at a time, configures it, sets its inputs, runs
   calculations and reads its outputs. Inputs and outputs pass through the
   host-interface component that the project must contain: its input table
   and output table are the exchange area; rows count from 1.

   Types: Booleans are one byte (0 False, anything else True), integers are
   int32_t, reals double; texts are UTF-8 with a terminating zero, LoadModel
   alone takes UTF-16. Every function runs to its end on the calling thread
   before it returns, and calls must come from the thread that loaded the
   library. No C++ exception leaves a function: a failure is reported through
   the library's messages and the function's failure value. Messages are
   recorded, never wait for a person; with ZOL_ECHO_DIALOGS=1 in the
   environment they are also printed to stderr, and so are the errors that
   batch mode (ConfigureModel) writes to the model's error log instead of
   showing them. Each message is one line: its kind in brackets ("[Error]",
   "[Warning]", "[Information]", "[Confirmation]", "[Message]", "[Dialog]"
   for a file or input box), a blank and its text, the text's own line
   breaks joined by one blank. The progress of a RunModel that shows its
   progress box is printed too: on a terminal one line rewritten per point,
   otherwise a "[Progress]" line per point.

   Text buffers are owned and sized by the host; the library writes the whole
   text and its terminator, and never more than a size function told the
   host. Size them with the size functions (byte lengths including the
   terminator): GetInputDataListSize's MaxLen covers every name and unit
   that GetInputDataList writes and every name that
   GetInputControlParameterByIndex writes; GetOutputDataListSize's MaxLen
   every name and unit that GetOutputDataList writes. Unit texts come from
   the project and may be longer than any name: size the unit buffers with
   MaxLen too. ProgramInfo's texts stay below ZOL_PROGRAMINFO_MAXLEN bytes.

   Dynamic arrays (SetInputControlArray, GetOutputDataArray): the pointer
   points at the first double; the 8 bytes before it hold a ZOLDynArrayHeader.
   The library reads Length (never writes either word, never touches
   RefCount) and copies at most min(Length, table rows) values. A host
   without a runtime of that layout builds one with ZOL_DYNARRAY_SIZE: an
   8-byte-aligned block whose header is followed by the doubles.

   Changed results (failures that are failures):
     LoadModel, LoadModelAnsi   0 when no model window results, and when a
                                value of the project was refused while it
                                was read (out of its field's range, no
                                number): every refusal is among the
                                messages, and no model is loaded
     SaveModel                  0 when the save was cancelled or failed
     CloseModel                 0 when the window refused to close
     RunModel                   0 when the run never started, when its
                                single point failed (also when batch mode
                                only logged the error), or when a series or
                                transient ended before its last point through
                                a failure or Cancel (points that failed but
                                were accepted in batch mode do not count),
                                and when a series case takes its inputs
                                from a file (the host interface's "input
                                from file") that is missing, holds no data
                                row or an item that is no number (the
                                message names the file and row)
     InitTransient              0 without a model, or when the transient was
                                not initialised
     RunTransientStep           0 without a model, before a successful
                                InitTransient (of the loaded project), or when
                                the step did not converge or could not run
     ConfigureModel             0 without a model
     CalculateDesignPoint,
     CalculateSteadyStatePoint  0 without a model (after "No Model loaded")
     SetInputControlParameterByIndex, GetInputControlParameterByIndex,
     GetOutputDataParameterValueByIndex   0 for a row outside the table
     SetInputControlParameterByIndex, SetInputControlArray
                                0 after a message, nothing set, for a value
                                that the run would not take: one for an
                                input row that is not active in the case
                                (it drives nothing), one for an active row
                                of a series case (design series, St.St.
                                series, transient), whose point table sets
                                the row at every point, host points
                                included (the message names the row and
                                the case whose point table sets it), and
                                one outside the range of the model field
                                that its row drives (the field's own
                                message)

   The case: the functions work on the case that is focused when the project
   opens, the project tree's node that the project file stores as its last
   focused one (LastNodeIndexPath in its ProjectTreeView): the case that was
   selected when the project was last saved in the application. The input
   rows that are active, the run that RunModel makes (design point, steady
   state, series or transient) and its series table are that case's. No
   function chooses another case: a host author chooses it by saving the
   project with that case focused, in the application or headless with
   "zolrun PROJECT --case ID --save" (which runs case ID as --case does,
   then saves the project, ID focused). zolrun --list names the case a
   project runs, and zolrun --case runs another case without saving it. In
   a series case (design series, St.St. series, transient) the point table
   sets every active input row at each point: a host that sets its own
   inputs point by point focuses a Steady-State case (or a Design case for
   design points).

   Expected order: LoadModel(Ansi); ConfigureModel; the size functions, then
   the list functions with arrays of that size; inputs; a calculation
   (CalculateDesignPoint, CalculateSteadyStatePoint, RunModel, or
   InitTransient and one RunTransientStep per time point); outputs;
   optionally SaveModel; CloseModel; FreeAll before unloading the library. */
#ifndef ZOLAPI_H
#define ZOLAPI_H

#include <stdint.h>

#ifdef __cplusplus
#define ZOL_CHAR16 char16_t
extern "C" {
#else
/* The type of C11's char16_t. */
#define ZOL_CHAR16 uint_least16_t
#endif

#if defined(ZOL_BUILDING_LIBRARY)
#define ZOLAPI __attribute__((visibility("default")))
#else
#define ZOLAPI
#endif

/* The two words before the first element of a dynamic array. */
typedef struct ZOLDynArrayHeader {
  int32_t RefCount; /* never read or written by the library */
  int32_t Length;   /* the number of doubles that follow */
} ZOLDynArrayHeader;
/* Bytes of a dynamic array block of n doubles, header included. */
#define ZOL_DYNARRAY_SIZE(n) (sizeof(ZOLDynArrayHeader) + (size_t)(n) * sizeof(double))
/* The first double of a block that starts with its header. */
#define ZOL_DYNARRAY_DATA(block) ((double*)((char*)(block) + sizeof(ZOLDynArrayHeader)))

/* ProgramInfo's texts, terminator included, are shorter than this. */
#define ZOL_PROGRAMINFO_MAXLEN 64

/* Shows the About box; 1. */
ZOLAPI uint8_t About(void);
/* Closes the model window (NoSaveDlg: no "Save changes" question); 1 when
   closed, 0 without a model or when it refused to close. */
ZOLAPI uint8_t CloseModel(uint8_t NoSaveDlg);
/* 1 when a model is loaded. ShowMsg tells the answer in a message; otherwise
   ErrorIfNone reports "No Model loaded" when none is. */
ZOLAPI uint8_t ModelLoaded(uint8_t ShowMsg, uint8_t ErrorIfNone);
/* Opens a project (UTF-16 file name), closing a loaded one first; 1 when a
   model window results, else 0 (and no model is loaded) after a message: a
   missing file is named as missing, a value refused while reading is
   reported with its field, form, value and range. */
ZOLAPI int32_t LoadModel(const ZOL_CHAR16* FileName, uint8_t DoShow);
/* The same with a UTF-8 file name; DoShowProgress: the progress box. */
ZOLAPI int32_t LoadModelAnsi(const char* FileName, uint8_t DoShow, uint8_t DoShowProgress);
/* Saves the project (DoSaveAs: under a new name); 1 when a file was written. */
ZOLAPI uint8_t SaveModel(uint8_t DoSaveAs);
/* The series/transient options dialog; 1 when closed with OK. */
ZOLAPI uint8_t EditTransControl(void);
/* The iteration options dialog; 1 when closed with OK. */
ZOLAPI uint8_t EditIterControl(void);
/* Model time := start time (T1 is not read); Tmax > 0 becomes the run's end
   time (0, negative or NaN leave it); 1, or 0 without a model. */
ZOLAPI uint8_t SetTransientTimes(double T1, double Tmax);
/* Runs what the project's focused case asks for; 1 when it ran to its end. */
ZOLAPI uint8_t RunModel(uint8_t ShowStartTimeDlg, uint8_t ShowStabilizeDlg, uint8_t DoStabilize,
                        uint8_t ShowProgrBox);
/* Shows or hides the model window; 1, or 0 without a model. */
ZOLAPI uint8_t ShowHideModel(uint8_t Visible);
/* Frees every window of the library (call before unloading it); 1, or 0 after
   "Failed to free the forms!". After it no model can be loaded. */
ZOLAPI int32_t FreeAll(void);
/* Count := active input rows; MaxLen (may be NULL) := the longest text a
   host gets from the input table, in bytes with the terminator: the names in
   either form (GetInputDataList's of the active rows,
   GetInputControlParameterByIndex's of every row) and the units of the
   active rows. Both 0 without a model or component. Always 0. */
ZOLAPI uint8_t GetInputDataListSize(int32_t* Count, int32_t* MaxLen);
/* Count := selected output rows; MaxLen (may be NULL) := their longest name
   or unit in bytes with the terminator. Both 0 without a model or component.
   Always 0. */
ZOLAPI uint8_t GetOutputDataListSize(int32_t* Count, int32_t* MaxLen);
/* For the active input rows, up to MaxCount: Names[i] ("Component.Input",
   letters and digits of the component's name), Values[i] (display unit),
   Units[i], RowIdx[i] (table row). Nothing is written when MaxCount is
   smaller than the number of active rows. Always 0. */
ZOLAPI uint8_t GetInputDataList(char** Names, double* Values, char** Units, int32_t* RowIdx,
                                int32_t MaxCount);
/* The same for the selected output rows (name, value, unit, row). Always 0. */
ZOLAPI uint8_t GetOutputDataList(char** Names, double* Values, char** Units, int32_t* RowIdx,
                                 int32_t MaxCount);
/* Value of input row Row := Value (display unit); 1, or 0 without a
   component or for a bad row, and 0 after a message, the row unchanged, for
   a row that is not active in the case, a row that the point table of a
   series case sets (the focused case is a design series, St.St. series or
   transient: its point table gives every active row its value at each
   point, so a host's value would drive nothing; focus a Steady-State or
   Design case to set inputs), or a value outside the range of the field
   the row drives. */
ZOLAPI uint8_t SetInputControlParameterByIndex(int32_t Row, double Value);
/* Value := value of input row Row, Name := "Component.Input" (the component's
   name unchanged); 1, or 0 without a component or for a bad row. */
ZOLAPI int32_t GetInputControlParameterByIndex(int32_t Row, char* Name, double* Value);
/* Starts a host-stepped transient (after a design point when none has been
   calculated); 1 when started, 0 without a model or when it could not start. */
ZOLAPI uint8_t InitTransient(uint8_t StabilizeDlg, uint8_t Stabilize, uint8_t ProgrBox,
                             double TransStepStartTime, double TimeStep);
/* Calculates one transient time point after InitTransient; 1 when it was
   solved. */
ZOLAPI uint8_t RunTransientStep(uint8_t ProgrBox, double TransStepStartTime, double TimeStep);
/* Calculates the design point; 1 when it was solved. */
ZOLAPI uint8_t CalculateDesignPoint(uint8_t Do_Output, uint8_t AlwaysErrorOutput,
                                    uint8_t NoConfirmOutput);
/* Calculates an off-design steady state; 1 when it was solved. */
ZOLAPI uint8_t CalculateSteadyStatePoint(uint8_t ProgrBox, uint8_t TableOutput);
/* Initialises the model as the model window's Init button does. */
ZOLAPI void InitializeModel(void);
/* Resets the off-design inputs to their design values. */
ZOLAPI void ResetODinputtoDP(uint8_t DoConfirm);
/* N := input table rows; 1, or 0 (N 0) without a component. */
ZOLAPI uint8_t GetInputControlParameterArraySize(int32_t* N);
/* N := output table rows; 1, or 0 (N 0) without a component. */
ZOLAPI uint8_t GetOutputDataParameterArraySize(int32_t* N);
/* Input rows 1.. := Values (a dynamic array, see above); 1, or 0 without a
   component or array. An element for a row that is not active, or that the
   point table of a series case sets, must be the value the row holds (as
   GetInputControlParameterByIndex reads it); another value there, or a
   value outside the range of the field an active row drives, is refused
   with a message: 0, and no row is changed. */
ZOLAPI int32_t SetInputControlArray(const double* Values);
/* Values (a dynamic array) := output rows 1.. (NaN: no number); 1, or 0
   without a component or array. */
ZOLAPI int32_t GetOutputDataArray(double* Values);
/* Value := output row Row, in SI when Scaled (else display unit); 1, or 0
   without a component or for a bad row. */
ZOLAPI uint8_t GetOutputDataParameterValueByIndex(int32_t Row, double* Value, uint8_t Scaled);
/* Unattended settings: no dialogs, no case tables, batch mode (go on after
   an error), errors logged; 1, or 0 without a model. */
ZOLAPI uint8_t ConfigureModel(void);
/* Title := the program's title, Version := its file version; 1. */
ZOLAPI int32_t ProgramInfo(char* Title, char* Version);
/* Shows or hides the convergence monitor; 1, or 0 without a model. */
ZOLAPI uint8_t ShowConvergenceMonitor(uint8_t Visible);
/* Count := 0, MaxLen := 0 (the table is always empty); 1. */
ZOLAPI int32_t GetStStTableSize(int32_t* Count, int32_t* MaxLen);
/* Writes nothing (the table is always empty); 1. */
ZOLAPI uint8_t GetStStTable(char** Lines, int32_t MaxCount, int32_t MaxLen);

/* Pointer types of the functions, for hosts that look them up with dlsym. */
typedef uint8_t (*About_fn)(void);
typedef uint8_t (*CloseModel_fn)(uint8_t NoSaveDlg);
typedef uint8_t (*ModelLoaded_fn)(uint8_t ShowMsg, uint8_t ErrorIfNone);
typedef int32_t (*LoadModel_fn)(const ZOL_CHAR16* FileName, uint8_t DoShow);
typedef int32_t (*LoadModelAnsi_fn)(const char* FileName, uint8_t DoShow, uint8_t DoShowProgress);
typedef uint8_t (*SaveModel_fn)(uint8_t DoSaveAs);
typedef uint8_t (*EditTransControl_fn)(void);
typedef uint8_t (*EditIterControl_fn)(void);
typedef uint8_t (*SetTransientTimes_fn)(double T1, double Tmax);
typedef uint8_t (*RunModel_fn)(uint8_t ShowStartTimeDlg, uint8_t ShowStabilizeDlg,
                               uint8_t DoStabilize, uint8_t ShowProgrBox);
typedef uint8_t (*ShowHideModel_fn)(uint8_t Visible);
typedef int32_t (*FreeAll_fn)(void);
typedef uint8_t (*GetInputDataListSize_fn)(int32_t* Count, int32_t* MaxLen);
typedef uint8_t (*GetOutputDataListSize_fn)(int32_t* Count, int32_t* MaxLen);
typedef uint8_t (*GetInputDataList_fn)(char** Names, double* Values, char** Units, int32_t* RowIdx,
                                       int32_t MaxCount);
typedef uint8_t (*GetOutputDataList_fn)(char** Names, double* Values, char** Units, int32_t* RowIdx,
                                        int32_t MaxCount);
typedef uint8_t (*SetInputControlParameterByIndex_fn)(int32_t Row, double Value);
typedef int32_t (*GetInputControlParameterByIndex_fn)(int32_t Row, char* Name, double* Value);
typedef uint8_t (*InitTransient_fn)(uint8_t StabilizeDlg, uint8_t Stabilize, uint8_t ProgrBox,
                                    double TransStepStartTime, double TimeStep);
typedef uint8_t (*RunTransientStep_fn)(uint8_t ProgrBox, double TransStepStartTime,
                                       double TimeStep);
typedef uint8_t (*CalculateDesignPoint_fn)(uint8_t Do_Output, uint8_t AlwaysErrorOutput,
                                           uint8_t NoConfirmOutput);
typedef uint8_t (*CalculateSteadyStatePoint_fn)(uint8_t ProgrBox, uint8_t TableOutput);
typedef void (*InitializeModel_fn)(void);
typedef void (*ResetODinputtoDP_fn)(uint8_t DoConfirm);
typedef uint8_t (*GetInputControlParameterArraySize_fn)(int32_t* N);
typedef uint8_t (*GetOutputDataParameterArraySize_fn)(int32_t* N);
typedef int32_t (*SetInputControlArray_fn)(const double* Values);
typedef int32_t (*GetOutputDataArray_fn)(double* Values);
typedef uint8_t (*GetOutputDataParameterValueByIndex_fn)(int32_t Row, double* Value,
                                                         uint8_t Scaled);
typedef uint8_t (*ConfigureModel_fn)(void);
typedef int32_t (*ProgramInfo_fn)(char* Title, char* Version);
typedef uint8_t (*ShowConvergenceMonitor_fn)(uint8_t Visible);
typedef int32_t (*GetStStTableSize_fn)(int32_t* Count, int32_t* MaxLen);
typedef uint8_t (*GetStStTable_fn)(char** Lines, int32_t MaxCount, int32_t MaxLen);

#ifdef __cplusplus
}
#endif

#endif
