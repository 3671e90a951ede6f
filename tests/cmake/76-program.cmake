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
    # Several runs of the program each, at once (about two minutes in a
    # sanitizer build on eight processors).
    lf_test_timeout(lf_program_tests
      FullCacheFolder.ACacheFolderThatCannotBeMadeTurnsTheDriversCacheOffAndTheGamePlays 900)
    lf_test_timeout(lf_program_tests
      SmallFileSystems.AFullOrReadOnlyCacheFolderTurnsTheDriversCacheOffAndTheGamePlays 900)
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
