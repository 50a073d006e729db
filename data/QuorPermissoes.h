#pragma once
// Rotinas do núcleo para permissões e modo suporte (junto das de QuorCore):
// Pode, PodeSuporte, a janela de suporte de 420 segundos e os seletores IIF.
#include "data/QuorTools.h"
#include "data/model.permissao.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>

// --- seletores de uma linha ---
inline int IIF(bool condicao, int seVerdade, int seFalso) { return condicao ? seVerdade : seFalso; }
inline QString IIF(bool condicao, const QString& seVerdade, const QString& seFalso) { return condicao ? seVerdade : seFalso; }
inline uint32_t IIF(bool condicao, uint32_t seVerdade, uint32_t seFalso) { return condicao ? seVerdade : seFalso; }
inline QColor IIF(bool condicao, const QColor& seVerdade, const QColor& seFalso) { return condicao ? seVerdade : seFalso; }

// --- estado do processo ---
// Direitos carregados e o usuário deles (-1: nenhum).
extern TPermissoes PermissoesUsuario;
extern int PermissoesDoUsuario;
// Quando a janela de suporte fecha (nulo: fechada).
extern QDateTime SuporteLiberadoAte;

// Duração da janela de suporte, em segundos.
inline constexpr int DuracaoSuporteSegundos = 420;

// Carrega os direitos do usuário logado (GetUsuarioID de Config).
void CarregaPermissoes();
// Esvazia os direitos e fecha a janela de suporte sem auditoria (logout).
void LimpaPermissoes();
// O usuário logado tem o direito? O usuário 1 tem todos. Com avisa, a falta
// do direito mostra o aviso "Você não tem permissão para: ...".
bool Pode(TPermissao permissao, bool avisa);

bool SuporteLiberado();
// Segundos inteiros que faltam (arredondados para cima); 0 com a janela fechada.
int SegundosSuporte();
// Fecha a janela antes do prazo (com a linha de auditoria); fechada, nada faz.
void EncerraSuporte();
// Dentro da janela, true sem perguntar; fora dela pede a senha do suporte.
// Senha certa abre a janela; errada avisa; as duas ficam na auditoria.
bool PodeSuporte(const QString& acao);
// Título da janela principal com a contagem da janela de suporte.
QString TituloComSuporte(const QString& titulo, int segundos);

// Chamado quando a janela de suporte abre (a janela principal liga o relógio
// de um segundo e atualiza título e menus).
void DefineAoLiberarSuporte(std::function<void()> aoLiberar);
// Relógio da janela de suporte (os testes trocam; nulo volta ao relógio do sistema).
void DefineRelogioSuporte(std::function<QDateTime()> relogio);

// --- senha do suporte guardada como hash ---
// Registro "PBKDF2-SHA256$iteracoes$sal$hash" (sal e hash em base64).
QString GeraHashSenha(const QString& senha, int iteracoes = 100000);
bool EhHashSenha(const QString& texto);
// Compara a senha com o registro em tempo constante; registro inválido dá false.
bool ConfereHashSenha(const QString& senha, const QString& registro);
// Confere a senha digitada com a do suporte (SenhaSuporte do objeto de
// ferramentas, que pode ser o registro de hash ou, nas instalações antigas,
// o texto da senha); a comparação é em tempo constante.
bool ConfereSenhaSuporte(const QString& digitada);
// A máquina ainda usa a senha padrão do suporte: o primeiro uso pede a troca.
bool SenhaSuporteEhPadrao();
