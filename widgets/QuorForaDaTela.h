#pragma once
// Trabalho demorado (rede, arquivos grandes) fora da thread da janela: a
// janela continua desenhando e atendendo enquanto ele roda.
#include <QString>

#include <functional>

class QObject;
class QWidget;

// Roda `trabalho` numa thread própria e volta já; quando ele termina, `fim`
// roda na thread da janela, se `contexto` ainda existe. `trabalho` não toca
// em widget nenhum.
void RodaForaDaTela(QObject* contexto, std::function<void()> trabalho, std::function<void()> fim);

// Espera os trabalhos de RodaForaDaTela que ainda rodam terminarem, até
// `prazoMs`; false se algum ainda roda no fim do prazo. A destruição da
// aplicação chama esta espera com PrazoTrabalhosNoFimMs (o prazo de uma
// chamada à rede do programa, com folga): nenhum trabalho solto segue
// rodando enquanto o programa solta os objetos globais que ele usa.
bool EsperaTrabalhosForaDaTela(int prazoMs);
constexpr int PrazoTrabalhosNoFimMs = 30000;

// Roda `trabalho` numa thread própria e espera por ele com uma caixa que diz
// `texto` à vista (sobre `dono`), com a janela desenhando e atendendo, sem
// aceitar outro comando até o fim. Uma exceção do trabalho é lançada de novo
// aqui.
void EsperaForaDaTela(QWidget* dono, const QString& texto, std::function<void()> trabalho);

// Registra a janela como quem espera as chamadas à rede dos controladores
// (DefineEsperaForaDaJanela): cada uma roda com EsperaForaDaTela sobre a
// janela ativa (sem ela, sobre esta). Retirada com DefineEsperaForaDaJanela(nullptr).
// `painelDeEspera`, se dado, é o painel de espera da própria janela: fica
// escondido enquanto a caixa está à vista, para não haver duas esperas.
void RegistraEsperaForaDaJanela(QWidget* janela, QWidget* painelDeEspera = nullptr);
