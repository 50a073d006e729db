#pragma once
// Impressora térmica de cupom (ESC/POS, padrão Epson) e gaveta de dinheiro.
//
// O texto chega na linguagem de marcas do cupom ("<n>negrito</n>",
// "</ce>centralizado", "</pular_linhas>", "</corte_total>" ...) e sai em bytes
// ESC/POS, com o texto na página de código 850. A saída é escolhida pelo nome
// da impressora nas configurações:
//   "tcp://host:porta" (porta 9100 quando omitida)  porta de rede da impressora;
//   "/caminho"                                       arquivo de dispositivo (/dev/usb/lp0 ...);
//   outro nome                                        fila de impressão (CUPS) em modo bruto.
// Os testes trocam a saída por uma que só grava os bytes.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ImpressoraTermica {

// Bytes ESC/POS das linhas (cada uma termina com avanço de linha; uma linha
// que só tem marcas de comando não gera linha em branco).
QByteArray Traduz(const QStringList& linhas);
// Texto em página de código 850 (caractere sem equivalente vira "?").
QByteArray ParaCP850(const QString& texto);
// Pulso para abrir a gaveta 1.
QByteArray ComandoGaveta();
// Imagem em pontos (GS v 0), em faixas de até 128 linhas, começando com a
// impressora zerada (ESC @). Cada ponto mais escuro que o meio-tom sai preto;
// a largura é arredondada para bytes inteiros (a sobra sai branca).
QByteArray ComandoImagem(const QImage& imagem);
// Avanço de papel e corte total, ao fim de uma imagem.
QByteArray ComandoCorte(int linhasAntes);

// Destino dos bytes. Ativa e Envia lançam std::runtime_error com o motivo (UTF-8) quando falha.
class ISaida {
public:
    virtual ~ISaida() = default;
    // Confere que a impressora pode receber (fila existe, arquivo abre,
    // porta conecta); lança quando não.
    virtual void Ativa() = 0;
    virtual void Envia(const QByteArray& bytes) = 0;
};

// Saída para o nome configurado (ver acima).
std::unique_ptr<ISaida> SaidaPara(const QString& impressora);

// Troca, para todo o processo, a fábrica de saídas (testes); vazia volta à normal.
using TFabricaSaida = std::function<std::unique_ptr<ISaida>(const QString& impressora)>;
void DefineFabricaSaida(TFabricaSaida fabrica);

// Impressoras instaladas (filas do CUPS, pelo QPrinterInfo não: sem Widgets
// aqui); lista vazia quando o sistema não tem o comando.
QStringList ImpressorasInstaladas();

} // namespace ImpressoraTermica
