-- Loads a saved session and, given a preset name, picks that preset in the plug-in's preset list
-- as a user does, with the engine running, then lets the session idle a moment. Reports the
-- plug-in's parameters (and an LV2 plug-in's properties) as Ardour holds them and, given an output folder, exports samples
-- [0, length) of the master bus into it as 32-bit float WAV, undithered (the file is named by the
-- export preset).
-- Arguments: session folder, session name, [length in samples, output folder, [preset name]].
local folder, name, length, outFolder, presetName = arg[1], arg[2], arg[3], arg[4], arg[5]
dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "cycles.lua")

local session = load_session(folder, name)
assert(session, "could not load the session")
print(string.format("cycle|%d", session:get_block_size()))

local function reportParameters()
io.stdout:flush()
  for route in session:get_routes():iter() do
    local processor = route:nth_plugin(0)
    if not processor:isnil() then
      local insert = processor:to_insert():plugin(0)
      for index = 0, insert:parameter_count() - 1 do
        local value = ARDOUR.LuaAPI.get_processor_param(processor, index, true)
        print(string.format("parameter|%d|%s|%.9g", index, insert:parameter_label(index), value))
      end
      -- An LV2 plug-in's parameters are properties to Ardour, controls named after their URIs.
      local automatable = processor:to_automatable()
      for _, p in ipairs(automatable:all_automatable_params():table()) do
        local control = automatable:automation_control(p, false)
        if not control:isnil() and string.find(control:name(), "property-", 1, true) == 1 then
          print(string.format("property|%s|%.9g", control:name(), control:get_value()))
        end
      end
    end
  end
end

if presetName and presetName ~= "" then
  assert(session:engine():running(), "the engine is not running")
  local loaded = false
  for route in session:get_routes():iter() do
    local processor = route:nth_plugin(0)
    if not processor:isnil() then
      local plugin = processor:to_insert():plugin(0)
      local record = plugin:preset_by_label(presetName)
      assert(record, "Ardour lists no preset called " .. presetName)
      print("preset|loading")
      loaded = plugin:load_preset(record)
      print(string.format("preset|%s", loaded and "loaded" or "refused"))
    end
  end
  assert(loaded, "the preset did not load")
  ARDOUR.LuaAPI.usleep(1000000)
end

-- Values the plug-in reports back (an LV2 plug-in's restored properties) reach Ardour with the
-- engine's process cycles.
assert(waitForCycles(session, 4, 10), "the engine ran no process cycle")
reportParameters()
io.stdout:flush()

if length then
  local export = session:simple_export()
  assert(export:set_preset("5d0c8a3e-7f21-4b6a-9e4d-2a1b3c4d5e6f"), "the float export preset is missing")
  export:set_folder(outFolder)
  export:set_range(0, tonumber(length))
  assert(export:check_outputs(), "the export has no outputs")
  assert(export:run_export(), "the export failed")
  print("exported")
  io.stdout:flush()
  export = nil
end

-- Marked before closing: Ardour 7.3 sometimes crashes while closing or shutting down. The
-- script's references into the session go first, so that none outlives it.
print("zunbel-daw: done")
io.stdout:flush()
collectgarbage()
close_session()
