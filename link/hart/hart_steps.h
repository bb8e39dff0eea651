// The steps of the HART tasks. Each task starts at its first step with its
// continuation pair already stored (RunTask) and ends by starting one of the
// pair's steps. The first steps are the ones the task table starts
// (link/api/task_table.h).
#ifndef ORVEL_HART_STEPS_H
#define ORVEL_HART_STEPS_H

#include <cstdint>

#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/channel_module.h"
#include "link/core/tasks.h"

namespace orvel {

// First steps of the HART tasks.
int32_t Hart_Search();
int32_t Hart_Set_0();
int32_t Hart_ResetDev();
int32_t Hart_WriteAllParam();
int32_t Hart_Check_I();
int32_t Hart_Tune_I();
int32_t Hart_Tune_Trim();
int32_t HART_Exit_I_out();
int32_t Hart_Recovery();
int32_t Check_HART();

// The HART tasks run two measuring-module reads as sub-procedures: the
// channel states (Velt_ReadErrorOpenFile, pair channelErrorRead) and the
// channel values (Velt_StartRead, pair channelRead).

// Search and device information (task 10).
int32_t Hart_Search_SelectHARTchRq();
int32_t Hart_Search_SelectHARTchAc();
int32_t Hart_Search_ID_Rq();
int32_t Hart_Search_ID_Ac();
int32_t Hart_Search_ToNextCh();
int32_t Hart_ReadDeviceInfo();  // pair hartDeviceInfo
int32_t Hart_ReadDeviceInfo_1();
int32_t Hart_ReadDeviceInfo_2();
int32_t Hart_ReadDeviceInfo_3();
int32_t Hart_ReadDeviceInfo_4();
int32_t Hart_ReadDeviceInfo_6();

// Zero trim (11), reset (12), write parameters (13), factory recovery (19).
int32_t Hart_Set_0_Rq();
int32_t Hart_Set_0_Ac();
int32_t Hart_Set_0_fin();
int32_t Hart_ResetDev_2();
int32_t Hart_ResetDev_3();
int32_t Hart_WriteAllParam_1();
int32_t Hart_WriteUnits();
int32_t Hart_WriteUnits_Ac();
int32_t Hart_WriteAddress();
int32_t Hart_WriteAddress_Ac();
int32_t Hart_WriteDamping();
int32_t Hart_WriteDamping_Ac();
int32_t Hart_WriteFunction();
int32_t Hart_WriteFunction_Ac();
int32_t Hart_WriteRange();
int32_t Hart_WriteRange_Ac();
int32_t Hart_WriteAllParam_fin();
int32_t Hart_Recovery_1();
int32_t Hart_Recovery_2();
int32_t Hart_Recovery_3();
int32_t Hart_Recovery_4();
int32_t Hart_Recovery_Fail();

// Current output: check (14), leave fixed current (17), trim (15).
int32_t Hart_Check_I_NextCh();
int32_t Hart_Check_I_Set();
int32_t Hart_Check_I_SetAc();
int32_t Hart_Check_I_Meas();
int32_t Hart_Check_I_Eval();
int32_t Hart_Check_I_Done();
int32_t Hart_Check_I_MeasErr();
int32_t HART_Exit_I_out_1();
int32_t HART_Exit_I_out_2();
int32_t HART_Exit_I_out_3();
int32_t HART_Exit_I_out_4();
int32_t Hart_Tune_I_Start();
int32_t Hart_Tune_I_NextCh();
int32_t Hart_Tune_I_Addr0();
int32_t Hart_Tune_I_Fix4();
int32_t Hart_Tune_I_Trim4();
int32_t Hart_Tune_I_Fix20();
int32_t Hart_Tune_I_Trim20();
int32_t Hart_Tune_I_ChDone();
int32_t Hart_Tune_I_Recheck();
int32_t Hart_Tune_I_Exit();
int32_t Hart_Tune_I_fin();
int32_t Hart_Tune_I_Type();
int32_t Hart_Tune_I_Coef();
int32_t Hart_Tune_I_CoefWrite();

// Sensor trim (16) and the automatic check (20).
int32_t Hart_Tune_Trim_1();
int32_t Hart_Tune_Trim_Write_min();
int32_t Hart_Tune_Trim_Write_min_1();
int32_t Hart_Tune_Trim_Write_min_2();
int32_t Hart_Tune_Trim_Write_min_3();
int32_t Hart_Tune_Trim_3();
int32_t Hart_Tune_Trim_4();
int32_t Hart_Tune_Trim_Write_max();
int32_t Hart_Tune_Trim_Write_max_1();
int32_t Hart_Tune_Trim_Write_max_2();
int32_t Hart_Tune_Trim_Write_max_3();
int32_t Hart_Tune_Trim_fin();
int32_t Check_HART_1();
int32_t Check_HART_2();
int32_t Check_HART_3();
int32_t Check_HART_fin();

}  // namespace orvel

#endif
