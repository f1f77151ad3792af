-- Waits until the engine has run the given number of process cycles; false after the time-out (in
-- seconds). It polls the engine's count of processed samples instead of calling
-- ARDOUR.LuaAPI.wait_for_process_callback, whose handler counts cycles through a pointer into the
-- caller's stack frame: Ardour's signals check that a handler is still connected and then call it
-- without their lock, so a cycle that starts as that function returns can write into stack that is
-- no longer its own. With it, about 1 export in 40 came out with stray words of memory in it while
-- other programs competed for the processors; about 1 in 600 without.
function waitForCycles(session, cycles, seconds)
  local engine = session:engine()
  local target = engine:processed_samples() + cycles * session:get_block_size()
  for _ = 1, seconds * 1000 do
    if engine:processed_samples() >= target then
      return true
    end
    ARDOUR.LuaAPI.usleep(1000)
  end
  return engine:processed_samples() >= target
end
