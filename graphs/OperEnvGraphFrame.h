// The operating envelope graph: the speed limits of an envelope drawn as an
// outline over altitude (or static pressure), and every operating point of
// the flight-condition table marked with a symbol and its point number, at
// speed (X) against altitude (Y). Everything is drawn after the plot area's
// axes, from the scheduler's lists and the table as they stand at each paint;
// no dataset is bound.
//
// The graph reads the operating-envelope scheduler through
// TOperEnvGraphSource; its window is owned by the scheduler, and the frame
// finds the scheduler as that owner: the model's scheduler component
// (TOperEnvSchedForm, read through an adapter of the frame) or any owner
// that implements the source itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphs/GraphFrameUnit.h"
#include "source/gas/Atmosphere.h"

class TNumGrid;
class TOperEnvSchedForm;

// What the envelope graph reads of the scheduler. Values are SI, as the
// grids' SI values and TAmbConditions hold them.
class TOperEnvGraphSource {
public:
  virtual ~TOperEnvGraphSource() = default;
  // The lists (column 0): altitude or static pressure, speed, control value.
  virtual TNumGrid* AltitudeList() = 0;
  virtual TNumGrid* SpeedList() = 0;
  virtual TNumGrid* ControlList() = 0;
  // Titles of the altitude and speed lists (e.g. "Zp [m]", "Mach").
  virtual std::string AltitudeListTitle() = 0;
  virtual std::string SpeedListTitle() = 0;
  // Which lists are in use; "None": no speed limits.
  virtual bool AltitudeListActive() = 0;
  virtual bool TemperatureListActive() = 0;
  virtual bool SpeedListActive() = 0;
  virtual bool ControlListActive() = 0;
  virtual bool NoSpeedLimits() = 0;
  // Altitude below which the minimum speed limit is 0.
  virtual double Zpqmin0() = 0;
  // The altitude list's increment.
  virtual double EnvPincr() = 0;
  // Altitude at which the upper speed limit equals the last speed of the
  // list; -1e12 while not determined.
  virtual double Zp_Vmaxlimit_intersect() = 0;
  // Lower and upper end of the speed sweep at the altitude of the last
  // DetermineVlimits.
  virtual double Vvaluemin_env() = 0;
  virtual double Vvaluemax_env() = 0;
  virtual void DetermineVlimits(const TAmbConditions& ACond) = 0;
  // Moves CurVal on to the next value of the list beyond it, or to Endval.
  virtual void GotoNextDiscreteIncrementorLimitPointvalue(TNumGrid* ANumGrid, double& CurVal,
                                                          bool Ascending, double Endval,
                                                          int32_t& iindex) = 0;
  // The model window and its flight conditions: the design conditions, the
  // flight-condition table (column 0 the point number), the off-design speed
  // kind (0 Mach, 1 true, 2 calibrated air speed) and atmosphere (2 custom).
  virtual TForm* ModelWindow() = 0;
  virtual TAmbConditions DesignAmbConditions() = 0;
  virtual TNumGrid* FlightConditionTable() = 0;
  virtual int32_t SpeedType() = 0;
  virtual int32_t AtmosModelType() = 0;
};

class TOperEnvGraphFrame : public TGraphFrame {
public:
  ZOL_CLASS(TOperEnvGraphFrame)
  explicit TOperEnvGraphFrame(TComponent* AOwner);

  // The scheduler: the owner of the frame's window, or nullptr.
  TOperEnvGraphSource* Scheduler() const;

  void GraphBeforePaint(TObject* Sender);
  void GraphBeforeGraph(TObject* Sender, int32_t igraph);
  void GraphAfterGraph(TObject* Sender, int32_t igraph);
  void PointNrsActionExecute(TObject* Sender);
  void PointSymbolsActionExecute(TObject* Sender);
  // "[first]" or "[first-last]" beside the pixel (x, y), away from the plot
  // area's left and bottom edges.
  virtual void DrawPointNrLabel(int32_t First, int32_t Last, int32_t X, int32_t Y);

  TAction* PointNrsAction = nullptr;
  TAction* PointSymbolsAction = nullptr;

protected:
  // The symbol of a point, centred on it (X, Y in user units).
  virtual void DrawPointSymbol(double X, double Y);

private:
  void DrawEnvelopeOutline(TOperEnvGraphSource* S);
  void DrawPointMarks(TOperEnvGraphSource* S);
  // The source read from the model's scheduler component, made on first use.
  mutable std::unique_ptr<TOperEnvGraphSource> FSchedSource;
  void RepaintWhenAutoRefresh();
  // The symbols' font: the graph's, in pen 2's colour, bold for a wide pen.
  void SetSymbolFont();
};

class TOperEnvGraphForm : public TForm {
public:
  ZOL_CLASS(TOperEnvGraphForm)
  // Owned by the scheduler (AOwner), which it reads.
  explicit TOperEnvGraphForm(TComponent* AOwner);
  ~TOperEnvGraphForm() override;
  TOperEnvGraphFrame* OperEnvGraphFrame = nullptr;
};
