-- Run by Ardour's headless Lua interpreter after a prologue that sets:
--   session_dir, export_dir  a session that make-session.lua made, and the export's folder
--   preset_id, length        the export preset to use, the samples to export
-- Opens the session, prints the values of its plug-ins' controls as Ardour
-- reopened them, exports it once from its start and ends the process.

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (load_session (session_dir, "sumfloor"), "cannot open the session in " .. session_dir)

for route in Session:get_routes ():iter () do
	for i = 0, math.huge do
		local inserted = route:nth_plugin (i)

		if inserted:isnil () then
			break
		end

		local automatable = inserted:to_automatable ()

		for parameter in automatable:all_automatable_params ():iter () do
			local control = automatable:automation_control (parameter, false)
			print ("reopened", control:name (), control:get_value ())
		end
	end
end

local exporter = Session:simple_export ()
exporter:set_name ("export")
exporter:set_folder (export_dir)
exporter:set_range (0, length)
assert (exporter:set_preset (preset_id), "no export preset " .. preset_id)
assert (exporter:run_export (), "the export failed")
print ("exported")

dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "end-session.lua")
