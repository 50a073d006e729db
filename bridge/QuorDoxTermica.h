#pragma once
// Impressão térmica da ponte fiscal: cupom não fiscal com cabeçalho e rodapé
// das configurações desta máquina, linhas separadoras, último cupom guardado
// em ".\UltimoCupom.vd" para reimpressão, gaveta e página de teste.
#include <QString>
#include <QStringList>

namespace DoxTermica {

// Imprime as linhas (linguagem de marcas do cupom) na impressora configurada.
void ImprimeTermica(const QStringList& linhas);
// Reimprime o último impresso desta máquina: o DANFCe, quando foi ele o
// último, senão o último cupom guardado.
void ReimprimeUltimoCupom();
// Guarda a NF cujo DANFCe acabou de sair, para a reimpressão.
void RegistraUltimoDANFCe(int idNF);
void AbreGaveta();
// Impressoras instaladas, depois de um item vazio.
QStringList ListaImpressoras();
void TestaImpressora();

// Lista que vai para a impressora (cabeçalho, linhas com os separadores
// expandidos, rodapé), pelas configurações atuais.
QStringList MontaImpressao(const QStringList& linhas);

} // namespace DoxTermica
