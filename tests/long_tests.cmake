# Read by CTest after the test programs' lists: the unit tests that run longest get a high
# cost, so that "ctest -j" starts them first and they overlap the many short tests instead of
# running alone at the end. A name that no longer exists is ignored.
set_tests_properties(SoakTest.HundredsOfRandomRoundsKeepTheStateConsistentAndTheMemoryFlat
  PROPERTIES COST 800)
set_tests_properties(BmpDecode.SurvivesDamagedHeaders PROPERTIES COST 100)
