-- The smallest game: an empty world to build in. Press A to edit, F1 for the editor's keys.

function lua_onInitGame()
end

function lua_loop()
    clearBackground()
    draw3DWorld()
    draw2DWorld()
    drawText("Press A to build, F1 for help in the editor", 10, 10)
end

function lua_onUninitGame()
end

function lua_getNbObjects()
    return 0
end
