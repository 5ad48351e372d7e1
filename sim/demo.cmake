# The demo behind `cmake --build <build> --target demo`, run as
#   cmake -DCHARGERCTL=<chargerctl> -DPHONE=<staged phone> -DROOT=<copy> [-DFOLD=<staged fold>]
#         -P demo.cmake
# It makes a fresh copy of the staged phone at ROOT, prints the state that
# chargerctl reads from it, then makes a few writes and after each one prints
# what the simulated kernel, or the state-of-health service's file, received.
# A chargerctl run that exits non-zero ends the demo with an error.
cmake_minimum_required(VERSION 3.25)
foreach(arg CHARGERCTL PHONE ROOT)
  if(NOT ${arg})
    message(FATAL_ERROR "demo.cmake needs -D${arg}=...")
  endif()
endforeach()

function(say text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endfunction()

# Runs chargerctl with the given arguments after printing the command line.
function(chargerctl)
  set(shown "")
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES " ")
      set(arg "'${arg}'")
    endif()
    string(APPEND shown " ${arg}")
  endforeach()
  say("")
  say("$ chargerctl${shown}")
  execute_process(COMMAND ${CHARGERCTL} ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chargerctl${shown}: exit status ${status}")
  endif()
endfunction()

# Prints a file of the device, by its path below ROOT, as it now is.
function(show path)
  file(READ "${ROOT}${path}" text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  if(text MATCHES "\n")
    string(REPLACE "\n" "\n    " text "${text}")
    say("  ${path}:\n    ${text}")
  else()
    say("  ${path}: ${text}")
  endif()
endfunction()

file(REMOVE_RECURSE "${ROOT}")
file(COPY "${PHONE}/" DESTINATION "${ROOT}")

chargerctl(--root ${ROOT} dump)

# A current limit: the decimal value, written to the input-current node.
chargerctl(--root ${ROOT} set iin 1500)
show(/sys/class/kv_power/charger/charge_data/iin_rt_current)

# A DMD report: the text goes to /dev/dsm exactly as given.
chargerctl(--root ${ROOT} set dsm_dmd_report "701009054 charge ic test failed")
show(/dev/dsm)

# The state-of-health service is asked only while the property says it runs:
# before, the library's defaults answer; after, the service's file does.
chargerctl(--root ${ROOT} --soh-service get smart_charging smart_charge_enable)
file(APPEND "${ROOT}/properties" "vendor.soh_service=start\n")
say("")
say("(vendor.soh_service=start added to the properties)")
show(/properties)
chargerctl(--root ${ROOT} --soh-service get smart_charging smart_charge_enable)
chargerctl(--root ${ROOT} --soh-service set smart_charge_enable 0)
show(/soh/values)
chargerctl(--root ${ROOT} --soh-service get smart_charging smart_charge_enable)

# A repair write: "board_changed" set to 1 stores the main board changed state
# (bytes 256-259, little-endian) in the battery record, OEM-information record
# 12; the board_changed read answers from that record.
chargerctl(--root ${ROOT} set board_changed 1)
file(READ "${ROOT}/oeminfo/12" state OFFSET 256 LIMIT 4 HEX)
say("  /oeminfo/12 bytes 256-259: ${state}")
chargerctl(--root ${ROOT} get board_changed)

# A two-battery phone (FOLD, the staged sim/fold; copied next to ROOT): the
# cycle count is the larger battery's, and the auxiliary battery answers too.
if(FOLD)
  set(fold_root "${ROOT}-fold")
  file(REMOVE_RECURSE "${fold_root}")
  file(COPY "${FOLD}/" DESTINATION "${fold_root}")
  chargerctl(--root ${fold_root} get batt_cycle main_batt_cycle aux_batt_cycle
             MainBattery_SN_OemInfo AuxBattery_SN_OemInfo)
endif()

# Running-test results: the charge modes that had a test time, in the charge-mode
# table's order, and a failed charge test classified by RtErrCodeInfo (that read
# asks the kernel for the ADSP log dump and pauses one second, as on a device).
say("")
say("(the running-test result files)")
show(/sys/class/kv_power/interface/rt_test_time)
show(/sys/class/kv_power/interface/rt_test_result)
chargerctl(--root ${ROOT} get charge_mode_types lvc_result sc_result)

# Thermal limits and charge paths: a thermal limit and its reason land in the
# files of their limit type; then hiz on and off, each pausing 3 seconds as on
# a device, with what the charger driver's files hold afterwards.
chargerctl(--root ${ROOT} set iin_thermal bcurrent:1500)
show(/sys/class/kv_power/interface/ichg_thermal)
chargerctl(--root ${ROOT} set thermal_reason "bcurrent:battery too hot")
show(/sys/class/kv_power/charger/charge_data/thermal_reason)
foreach(hiz 1 0)
  chargerctl(--root ${ROOT} set hiz ${hiz})
  show(/sys/class/kv_power/interface/enable_charger)
  show(/sys/class/kv_power/charger/charge_data/shutdown_watchdog)
  show(/sys/class/kv_power/charger/charge_data/enable_hiz)
endforeach()

# The battery and charger at a glance: each figure computed from its scene,
# with its unit; the two-battery phone lists each battery under its heading.
chargerctl(--root ${ROOT} status)
if(FOLD)
  chargerctl(--root ${ROOT}-fold status)
endif()
