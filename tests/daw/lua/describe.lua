-- What Ardour's plug-in manager reports for our module, one line per VST3 plug-in it lists.
-- Arguments: a folder for the throw-away session the listing needs.
local session = create_session(arg[1], "describe", 48000)
assert(session, "could not create a session")
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.type == ARDOUR.PluginType.VST3 then
    print(string.format("vst3|%s|%s|%s|%s|%d|%d|%d|%d|%s", info.name, info.creator, info.category,
                        info.unique_id, info.n_inputs:n_audio(), info.n_outputs:n_audio(),
                        info.n_inputs:n_midi(), info.n_outputs:n_midi(), tostring(info:is_instrument())))
  end
end
-- Marked before closing: Ardour 7.3 sometimes crashes while closing or shutting down.
print("zunbel-daw: done")
io.stdout:flush()
close_session()
