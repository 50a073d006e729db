#pragma once
// Impressão térmica da ponte fiscal: cupom não fiscal com cabeçalho e rodapé
// das configurações desta máquina, linhas separadoras, último cupom guardado
// em ".\UltimoCupom.vd" para reimpressão, gaveta e página de teste.
#include <QString>
#include <QStringList>

namespace DoxTermica {

// Imprime as linhas (linguagem de marcas do cupom) na impressora configurada.
void ImprimeTermica(const QStringList& linhas);
void ReimprimeUltimoCupom();
void AbreGaveta();
// Impressoras instaladas, depois de um item vazio.
QStringList ListaImpressoras();
void TestaImpressora();

// Lista que vai para a impressora (cabeçalho, linhas com os separadores
// expandidos, rodapé), pelas configurações atuais.
QStringList MontaImpressao(const QStringList& linhas);

} // namespace DoxTermica
