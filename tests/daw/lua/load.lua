-- Loads a saved session, reports the plug-in's parameters as Ardour holds them and, given an
-- output folder, exports samples [0, length) of the master bus into it as 32-bit float WAV,
-- undithered (the file is named by the export preset).
-- Arguments: session folder, session name, [length in samples, output folder].
local folder, name, length, outFolder = arg[1], arg[2], arg[3], arg[4]

local session = load_session(folder, name)
assert(session, "could not load the session")
print(string.format("cycle|%d", session:get_block_size()))

for route in session:get_routes():iter() do
  local plugin = route:nth_plugin(0)
  if not plugin:isnil() then
    local insert = plugin:to_insert():plugin(0)
    for index = 0, insert:parameter_count() - 1 do
      local value = ARDOUR.LuaAPI.get_processor_param(plugin, index, true)
      print(string.format("parameter|%d|%s|%.9g", index, insert:parameter_label(index), value))
    end
  end
end

if length then
  local export = session:simple_export()
  assert(export:set_preset("5d0c8a3e-7f21-4b6a-9e4d-2a1b3c4d5e6f"), "the float export preset is missing")
  export:set_folder(outFolder)
  export:set_range(0, tonumber(length))
  assert(export:check_outputs(), "the export has no outputs")
  assert(export:run_export(), "the export failed")
end

-- Marked before closing: Ardour 7.3 sometimes crashes while closing or shutting down.
print("zunbel-daw: done")
close_session()
