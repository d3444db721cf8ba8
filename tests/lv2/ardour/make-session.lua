-- Run by Ardour's headless Lua interpreter after a prologue that sets:
--   session_dir  a folder for the new session
--   plugin       nil, or { id = ..., type = "LV2" or "VST3" }: the plug-in to insert
--   values       nil, or { [name] = value, ... }: plain values for the plug-in's
--                controls, by the names Ardour gives them
--   automation   nil, or { control = name, points = { { sample, value }, ... } }:
--                the control's automation, played, each value holding until the next
-- Makes a session with one stereo track, the test signal and then the plug-in,
-- saves it and ends the process; export-session.lua exports it in another.
-- Ardour 7.3 can corrupt its own heap when a process that has set a property
-- control exports, or when one session exports several times (docs/lv2-hosts.md).

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (create_session (session_dir, "sumfloor", 48000), "cannot create a session in " .. session_dir)

-- The track's outputs are connected to the master bus here, not by Ardour's
-- auto-connect thread: that thread connects them some time later (a session
-- saved before then exports silence), and asking the engine meanwhile whether
-- they are connected races with it (Ardour 8.12 then aborts).
ARDOUR.config ():set_output_auto_connect (ARDOUR.AutoConnectOption.ManualConnect)
local track = Session:new_audio_track (2, 2, nil, 1, "Signal", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, false, false):front ()

for i = 0, 1 do
	local master_input = Session:master_out ():input ():audio (i):name ()
	assert (track:output ():connect (track:output ():audio (i), master_input, nil) == 0,
	        "cannot connect the track's output " .. i .. " to " .. master_input)
end

local signal = ARDOUR.LuaAPI.new_luaproc (Session, "Sumfloor Test Signal")
assert (not signal:isnil (), "the test signal script is not installed")
track:add_processor_by_index (signal, 0, nil, true)

-- The plug-in's controls by their names: its control ports (named after the
-- ports) and any property controls (named after the property's URI).
local function plugin_controls (inserted)
	local automatable = inserted:to_plugininsert ():to_automatable ()
	local controls = {}

	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		print ("control", parameter:type (), control:name ())
		controls[control:name ()] = control
	end

	return controls
end

local function automate (control, points)
	local list = control:alist ()
	list:set_interpolation (Evoral.InterpolationStyle.Discrete)

	for _, point in ipairs (points) do
		list:add (Temporal.timepos_t (point[1]), point[2], false, false)
	end

	control:set_automation_state (ARDOUR.AutoState.Play)
end

if plugin then
	local type = ARDOUR.PluginType[plugin.type]

	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == type and (info.unique_id == plugin.id or info.name == plugin.id) then
			print ("found", plugin.type, info.path)
		end
	end

	local inserted = ARDOUR.LuaAPI.new_plugin (Session, plugin.id, type, "")
	assert (not inserted:isnil (), "no " .. plugin.type .. " plug-in " .. plugin.id)
	track:add_processor_by_index (inserted, 1, nil, true)

	local controls = plugin_controls (inserted)

	for name, value in pairs (values or {}) do
		assert (controls[name], "no control " .. name)
		controls[name]:set_value (value, PBD.GroupControlDisposition.NoGroup)
	end

	if automation then
		assert (controls[automation.control], "no control " .. automation.control)
		automate (controls[automation.control], automation.points)
	end

	-- The values reach the plug-in in the engine's next cycle, which may have
	-- begun already: two whole cycles before the save asks for its state.
	assert (ARDOUR.LuaAPI.wait_for_process_callback (2, 10000), "the engine ran no cycle in 10 s")
end

assert (Session:save_state ("", false, false, false, false, false) == 0, "cannot save the session")
print ("saved")

dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "end-session.lua")
