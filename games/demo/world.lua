-- The demo game: walk the island, press A to edit it.

function lua_onInitGame()
    setFogColor(170, 200, 235)
    setPlayerPosition(0, 10, 40)
    setCameraAngleAndDistance(-15, 0, 30)
end

function lua_loop()
    clearBackground()
    draw3DWorld()
    draw2DWorld()
    if isEditorMode() == 0 then
        drawText("Arrows or E/D/S/F to move, space to jump, A to edit, Escape to quit", 10, 10)
    end
end

function lua_onUninitGame()
end

function lua_getNbObjects()
    return 0
end
