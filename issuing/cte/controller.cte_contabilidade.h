#pragma once
// Pacote mensal dos XMLs de CT-e para a contabilidade (TCTController:
// EnviaContabilidade, VerificaContabilidade e o MontaPacote que os dois
// usam): o limite do anexo e a troca da medida do pacote para os testes.
#include <QString>
#include <cstdint>
#include <functional>

// Maior pacote que vai por e-mail (25 MiB); um byte a mais vai para uma pasta.
constexpr int64_t LimiteAnexoContabilidadeCT = 26214400;

// Troca a medida do tamanho do pacote (os testes chegam ao limite sem gerar
// 25 MB). Vazia: o tamanho do arquivo em disco.
void DefineTamanhoPacoteCT(std::function<int64_t(const QString& arquivo)> medida);
