# Roda um programa de medida uma vez, na medida mínima (o menor tamanho que
# passa por todo o caminho medido), e falha quando ele falha: código de saída
# diferente de zero, nenhuma linha na saída, ou uma linha fora do formato
# NOME VALOR UNIDADE (um valor que não é número, como "nan", conta como
# falha). Os números dessa rodada não valem como medida.
#
# Uso: cmake -DPROGRAMA=<executável> -P RodaMedida.cmake
if(NOT PROGRAMA)
  message(FATAL_ERROR "RodaMedida: falta -DPROGRAMA=<executável>")
endif()
set(ENV{BALVEX_MEDIDA_MINIMA} 1)
if(NOT DEFINED ENV{QT_QPA_PLATFORM})
  set(ENV{QT_QPA_PLATFORM} offscreen)
endif()
execute_process(COMMAND "${PROGRAMA}"
  RESULT_VARIABLE codigo
  OUTPUT_VARIABLE saida
  ERROR_VARIABLE erros)
message("${saida}")
if(NOT codigo STREQUAL "0")
  message(FATAL_ERROR "${PROGRAMA} saiu com ${codigo}:\n${erros}")
endif()
# Ponto e vírgula e colchetes confundiriam a lista de linhas: já não são do formato.
if(saida MATCHES "[;\\[]")
  message(FATAL_ERROR "${PROGRAMA}: saída fora do formato NOME VALOR UNIDADE:\n${saida}\n${erros}")
endif()
string(REPLACE "\n" ";" linhas "${saida}")
set(medidas 0)
foreach(linha IN LISTS linhas)
  if(linha STREQUAL "")
    continue()
  endif()
  if(NOT linha MATCHES "^[a-z0-9_]+ -?[0-9]+(\\.[0-9]+)? [A-Za-z_/%]+$")
    message(FATAL_ERROR "${PROGRAMA}: linha fora do formato NOME VALOR UNIDADE: \"${linha}\"\n${erros}")
  endif()
  math(EXPR medidas "${medidas} + 1")
endforeach()
if(medidas EQUAL 0)
  message(FATAL_ERROR "${PROGRAMA} não imprimiu nenhuma medida:\n${erros}")
endif()
