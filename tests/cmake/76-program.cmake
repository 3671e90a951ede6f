# The game's application through the real shell over the built bundle:
# start-up, screen changes, the root view's rules (tests/program), and the
# nibblo program itself run as a separate process. The tests set their own
# environment (tests/program/ProgramSupport.cpp).
if(TARGET nibblo AND TARGET nibblo_bundle)
  lf_add_test_exe(lf_program_tests LIBS lf_game lf_shell lf_autotest DIRS program)
  if(TARGET lf_program_tests)
    add_dependencies(lf_program_tests nibblo nibblo_bundle)
    target_compile_definitions(lf_program_tests PRIVATE LF_NIBBLO_PATH="$<TARGET_FILE:nibblo>"
      LF_PROGRAM_BUNDLE_DIR="${LF_BUNDLE_DIR}" LF_PROGRAM_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/program")
    # The library the launch's SIGTERM test preloads into the program to see
    # the signals held before the program's static constructors. It is
    # preloaded ahead of a sanitizer build's own libraries, so it carries no
    # instrumentation and needs nothing but the C library: the sanitizer
    # options every target gets are taken off it.
    add_library(lf_termination_hold_probe MODULE ${CMAKE_CURRENT_SOURCE_DIR}/program_preload/TerminationHoldProbe.c)
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
      get_target_property(options lf_termination_hold_probe ${property})
      if(options)
        list(FILTER options EXCLUDE REGEX "sanitize")
        set_property(TARGET lf_termination_hold_probe PROPERTY ${property} ${options})
      endif()
    endforeach()
    add_dependencies(lf_program_tests lf_termination_hold_probe)
    target_compile_definitions(lf_program_tests PRIVATE
      LF_HOLD_PROBE_PATH="$<TARGET_FILE:lf_termination_hold_probe>")
    # Several runs of the program each, at once (about two minutes in a
    # sanitizer build on eight processors).
    lf_test_timeout(lf_program_tests
      FullCacheFolder.ACacheFolderThatCannotBeMadeTurnsTheDriversCacheOffAndTheGamePlays 900)
    lf_test_timeout(lf_program_tests
      SmallFileSystems.AFullOrReadOnlyCacheFolderTurnsTheDriversCacheOffAndTheGamePlays 900)
    # Tests that run the program several times, one after the other or at
    # once: each run has its own hang limit of 240 s (tests/program/
    # ProgramProcess.h), and a busy machine (CI's sanitizer phase beside
    # other builds) can make honest runs take a good part of it, so the
    # test's limit is the sum of its runs' limits rather than the run's
    # default.
    set(LF_PROGRAM_RUN_SECONDS 240)
    foreach(entry
        "QuickTaps.TapsOnABoxDuringItsOpeningStartOneGame|3"
        "TerminationDuringLaunch.ASigtermAtAnyMomentOfTheLaunchEndsTheProgramInOrder|10"
        "EndToEnd.ARecordedSessionReplaysAndARelaunchKeepsTheCoinsAndTheRecord|2"
        "EndToEnd.SignedInAGameReachesTheAchievementsAndTheLeaderboardAndARelaunchReportsTheRecordAgain|2"
        "EndToEnd.ThePromotionBetweenGamesClosesByItsButtonAndByBackAndItsActionOpensItsLink|2"
        "EndToEnd.AStoredPromotionPictureThatDoesNotDecodeShowsNothingAndCountsNoShow|4"
        "ProgramBinaryLaunch.TheFirstLaunchStoresItsProgramsAndTheNextLoadsThemWithoutCompiling|6"
        "SecondCopy.ASecondCopyOnTheSameDataFolderRefusesToRunAndTheFirstKeepsItsProgress|4"
        "SecondCopy.TheLockGoesWithACopyThatIsKilled|2"
        "DamagedInstall.EachDamagedResourceIsNamedAndEndsTheProgram|13"
        "DamagedInstall.ADamagedDefaultConfigurationIsNamedOnceAndTheGamePlaysOn|3")
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 test)
      list(GET parts 1 runs)
      math(EXPR seconds "${runs} * ${LF_PROGRAM_RUN_SECONDS}")
      lf_test_timeout(lf_program_tests "${test}" ${seconds})
    endforeach()
    # Two kills at once, then two relaunches at once, for each write.
    foreach(write RANGE 1 12)
      math(EXPR seconds "4 * ${LF_PROGRAM_RUN_SECONDS}")
      lf_test_timeout(lf_program_tests "UnlockSession/KillAtWrite.TheRelaunchFindsCoinsBoxesAndRecordsConsistent/${write}"
        ${seconds})
    endforeach()
    # The banner tests' local banner server, for the input monkey's online
    # runs.
    target_sources(lf_program_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/lframework/helpers/Banners/BannerTestSupport.cpp)
    target_include_directories(lf_program_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # The input monkey's seeds when LF_MONKEY_SEEDS does not say: one run
    # per group under the sanitizers (a run there takes about a minute of
    # a processor), two otherwise. Its groups play several runs each when
    # asked: the limit only ends a hang.
    if(LF_SANITIZE)
      set(LF_MONKEY_DEFAULT_SEEDS 4)
    else()
      set(LF_MONKEY_DEFAULT_SEEDS 8)
    endif()
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/program/MonkeyTest.cpp
      PROPERTIES COMPILE_DEFINITIONS LF_MONKEY_DEFAULT_SEEDS=${LF_MONKEY_DEFAULT_SEEDS})
    foreach(group 0 1 2 3)
      lf_test_timeout(lf_program_tests "Seeds/Monkey.SeededRandomInputNeitherCrashesNorHangsTheProgram/${group}" 3600)
    endforeach()
  endif()
endif()

# The tool that records the sessions the end-to-end test replays
# (scripts/record-session.sh).
if(TARGET nibblo)
  add_executable(nibblo_record_session ${CMAKE_CURRENT_SOURCE_DIR}/program_tools/RecordSession.cpp)
  target_link_libraries(nibblo_record_session PRIVATE lf_game lf_shell lf_autotest)
  target_include_directories(nibblo_record_session PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
