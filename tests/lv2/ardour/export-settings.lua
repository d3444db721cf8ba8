-- Run by Ardour's headless Lua interpreter after a prologue that sets:
--   session_dir, export_dir  folders (the second with a folder for each export)
--   plugin_uri, preset_id    the plug-in to insert, the export preset to use
--   length                   samples to export, from the session start
--   settings                 { { name = ..., values = { freq = ..., slope = ..., ... } }, ... }
-- Makes a session with one stereo track: the test signal, then the plug-in.
-- Exports once with the plug-in deactivated, then once for each setting, which
-- is given to the plug-in's property controls as plain values.

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (create_session (session_dir, "sumfloor", 48000), "cannot create a session in " .. session_dir)

local track = Session:new_audio_track (2, 2, nil, 1, "Signal", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false):front ()

local signal = ARDOUR.LuaAPI.new_luaproc (Session, "Sumfloor Test Signal")
assert (not signal:isnil (), "the test signal script is not installed")
track:add_processor_by_index (signal, 0, nil, true)

local plugin = ARDOUR.LuaAPI.new_plugin (Session, plugin_uri, ARDOUR.PluginType.LV2, "")
assert (not plugin:isnil (), "no LV2 plug-in " .. plugin_uri)
track:add_processor_by_index (plugin, 1, nil, true)

-- The plug-in's parameters are its property controls, named after the
-- parameter's URI; the index-based calls reach only the wrapper's control ports.
local automatable = plugin:to_plugininsert ():to_automatable ()
local properties = {}
-- ARDOUR::PluginPropertyAutomation, which Ardour 7's bindings leave unnamed.
local plugin_property = ARDOUR.AutomationType.PluginPropertyAutomation or 8

for parameter in automatable:all_automatable_params ():iter () do
	local control = automatable:automation_control (parameter, false)
	print ("control", parameter:type (), control:name ())

	if parameter:type () == plugin_property then
		properties[control:name ():match (":(%w+)$")] = control
	end
end

local here = debug.getinfo (1, "S").source:match ("^@(.*/)")
local export = dofile (here .. "session-export.lua") (export_dir, preset_id, length)

plugin:deactivate ()
export ("unprocessed")

for _, setting in ipairs (settings) do
	-- Activating prepares the plug-in again, so each export starts from rest.
	plugin:activate ()

	for id, value in pairs (setting.values) do
		assert (properties[id], "no property control for " .. id)
		properties[id]:set_value (value, PBD.GroupControlDisposition.NoGroup)
	end

	export (setting.name)
	plugin:deactivate ()
end

-- Ardour 8 aborts at exit while a thread of its own that loads MIDI patch
-- files is still running; it is done after about 3 s.
ARDOUR.LuaAPI.usleep (3000000)
close_session ()
print ("done")
quit ()
