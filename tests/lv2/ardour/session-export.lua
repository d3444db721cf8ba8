-- The export that the session scripts share: called with a folder, an export
-- preset's id and a length in samples, returns a function that exports that
-- much of the session from its start into the folder's child NAME.
return function (folder, preset_id, length)
	return function (name)
		local exporter = Session:simple_export ()
		exporter:set_name (name)
		exporter:set_folder (folder .. "/" .. name)
		exporter:set_range (0, length)
		assert (exporter:set_preset (preset_id), "no export preset " .. preset_id)
		assert (exporter:run_export (), "the export " .. name .. " failed")
		print ("exported", name)
	end
end
